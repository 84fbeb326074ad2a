// MATCH: whether a text holds every word of a list of search words.  The
// document browser calls it line by line to find the documents that contain
// all the words the user typed.
//
// A word is a run of characters other than the blank (tabs, commas and
// hyphens belong to the word).  Each word is searched in the whole text on
// its own, so the words may come in any order and may overlap; a word given
// twice needs one occurrence.  Latin and Cyrillic capitals compare equal to
// their small letters (А-П with а-п, Р-Я with р-я); every other character,
// Ё and ё included, compares as it is.
#pragma once

#include <cstdint>
#include <string_view>

namespace tq {

// 1 when every word of `words` occurs in `text`, else 0; 1 for no words at
// all (an empty or blank list), whatever the text.
int16_t MATCH(std::string_view text, std::string_view words);

}  // namespace tq
