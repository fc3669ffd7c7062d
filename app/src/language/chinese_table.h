#pragma once
// The Traditional Chinese texts of the UI, keyed by their English text, in table order.

#include <array>

namespace qor::app {

struct TranslationEntry {
  const char* key;
  const char* text;
};

extern const std::array<TranslationEntry, 200> kChineseTable;

}  // namespace qor::app
