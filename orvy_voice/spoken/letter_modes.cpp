/*
 * Holds the words a voice says for single letters and digits, and the named modes that choose
 * between them. A mode's name leads through LETTER_MODES to one of the two tables, or to none.
 */
#include "orvy_voice/spoken/spoken_text.h"

namespace voice {

// Keys are capitals and digits only, so a small letter has to be raised before it is looked up.
const LetterTable SPELLED = {
    {U'A', "ay"},   {U'B', "bee"},  {U'C', "sea"},        {U'D', "dee"},   {U'E', "ee"},
    {U'F', "F"},    {U'G', "jee"},  {U'H', "aitch"},      {U'I', "eye"},   {U'J', "jay"},
    {U'K', "kay"},  {U'L', "el"},   {U'M', "em"},         {U'N', "en"},    {U'O', "oh"},
    {U'P', "pee"},  {U'Q', "cue"},  {U'R', "ar"},         {U'S', "es"},    {U'T', "tee"},
    {U'U', "you"},  {U'V', "vee"},  {U'W', "double you"}, {U'X', "ex"},    {U'Y', "why"},
    {U'Z', "zee"},  {U'0', "zero"}, {U'1', "one"},        {U'2', "two"},   {U'3', "three"},
    {U'4', "four"}, {U'5', "five"}, {U'6', "six"},        {U'7', "seven"}, {U'8', "eight"},
    {U'9', "nine"},
};

// The values are written for the ear, as "Leemuh" for L shows; the digits read as in SPELLED.
const LetterTable PHONETIC = {
    {U'A', "Alfa"},    {U'B', "Bravo"},  {U'C', "Charlie"}, {U'D', "Delta"},    {U'E', "Echo"},
    {U'F', "Foxtrot"}, {U'G', "Golf"},   {U'H', "Hotel"},   {U'I', "India"},    {U'J', "Juliet"},
    {U'K', "Kilo"},    {U'L', "Leemuh"}, {U'M', "Mike"},    {U'N', "November"}, {U'O', "Oscar"},
    {U'P', "Papa"},    {U'Q', "Quebec"}, {U'R', "Romeo"},   {U'S', "Sierra"},   {U'T', "Tango"},
    {U'U', "Uniform"}, {U'V', "Victor"}, {U'W', "Whiskey"}, {U'X', "X-ray"},    {U'Y', "Yankee"},
    {U'Z', "Zulu"},    {U'0', "zero"},   {U'1', "one"},     {U'2', "two"},      {U'3', "three"},
    {U'4', "four"},    {U'5', "five"},   {U'6', "six"},     {U'7', "seven"},    {U'8', "eight"},
    {U'9', "nine"},
};

// "plain" has a null table, so test the pointer before using it. std::less<> lets a string_view be
// looked up without making a string.
const std::map<std::string, const LetterTable*, std::less<>> LETTER_MODES = {
    {"plain", nullptr},
    {"spelled", &SPELLED},
    {"phonetic", &PHONETIC},
};

}  // namespace voice
