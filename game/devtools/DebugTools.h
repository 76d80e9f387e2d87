/*
 * Builds one string from a whole collection and sends it to the debug log as a single message.
 * ListAllItems has two overloads, told apart by their arguments: with the skipNumbers flag it
 * lists items, without it it unpacks key-value pairs. Both paths convert their values through
 * TextOf.
 */
#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

// Text dumps of collections to the debug log.
class DebugTools {
 public:
  template <class Items>
  static std::string ItemsToString(const Items& items, std::string_view caption, std::string_view delim,
                                   bool skipNumbers) {
    std::string text;
    int counter = 0;
    for (const auto& item : items) {
      if (!text.empty()) text += delim;
      // The number is the item's zero-based position: "a" and "b" with a newline as delimiter give
      // "0: a", then "1: b".
      if (!skipNumbers) text += std::to_string(counter) + ": ";
      text += TextOf(item);
      ++counter;
    }
    if (!caption.empty()) return std::string(caption) + "\n" + text;
    return text;
  }

  template <class Items>
  static void ListAllItems(const Items& items, std::string_view caption, bool skipNumbers) {
    engine::Log::Debug(ItemsToString(items, caption, "\n", skipNumbers));
  }

  // A dictionary (anything of key-value pairs): one "key: value" line per entry, in its order.
  template <class Map>
  static std::string EntriesToString(const Map& entries, std::string_view caption) {
    std::string text;
    for (const auto& [key, value] : entries) {
      if (!text.empty()) text += "\n";
      text += TextOf(key) + ": " + TextOf(value);
    }
    if (!caption.empty()) return std::string(caption) + "\n" + text;
    return text;
  }
  template <class Map>
  static void ListAllItems(const Map& entries, std::string_view caption) {
    engine::Log::Debug(EntriesToString(entries, caption));
  }

  template <class T>
  static std::string TextOf(const T& v) {
    // Anything string-like is copied as it is; every other type needs a stream operator<<, or the
    // call doesn't compile.
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(v));
    } else {
      std::ostringstream s;
      s << v;
      return s.str();
    }
  }
};
