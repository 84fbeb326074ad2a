// Placeholder for a layer whose modules come later.
