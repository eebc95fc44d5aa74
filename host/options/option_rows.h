// The ways an option row stores its value, each a function the table names
// in one line: a flag, a bounded number, a choice among names, a value read
// by a parser of its own, one added to a list, a fixed setting. Each gives an
// error naming the option as spelt, or empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "host/options/option_table.h"
#include "host/options/option_values.h"
#include "host/options/options.h"

namespace host::rows {

using V = std::string_view;

template <auto Field>
using FieldType = std::remove_reference_t<decltype(std::declval<Options&>().*Field)>;

// --fullscreen: the field set.
template <auto Field>
std::string flag(V, V, Options& o) {
  o.*Field = true;
  return "";
}

// --help: the field given this value.
template <auto Field, auto Value>
std::string setTo(V, V, Options& o) {
  o.*Field = Value;
  return "";
}

struct Range {
  uint64_t min = 0, max = 0;
  bool hex = false;  // 0x hex allowed beside decimal
};

// --frames N: a whole number within the range.
template <auto Field, Range R>
std::string number(V option, V text, Options& o) {
  const Number n = parseNumber(option, "", text, R.min, R.max, R.hex);
  if (n.error.empty()) o.*Field = FieldType<Field>(n.value);
  return n.error;
}

template <class E>
struct Choice {
  std::string_view name;
  E value;
};

// --scaling NAME: one of the names, else "expected a, b or c".
template <auto Field, const auto& Choices>
std::string choice(V option, V text, Options& o) {
  for (const auto& c : Choices)
    if (c.name == text) {
      o.*Field = c.value;
      return "";
    }
  std::string expected = "expected ";
  const size_t n = std::size(Choices);
  for (size_t i = 0; i < n; ++i) expected.append(i == 0 ? "" : i + 1 == n ? " or " : ", ").append(Choices[i].name);
  return problem(option, expected, text);
}

// A value read by `Parse(option, text, field)`.
template <auto Field, auto Parse>
std::string parsed(V option, V text, Options& o) {
  return Parse(option, text, o.*Field);
}

// --key, repeated: each value read by `Parse` and added to the list.
template <auto Field, auto Parse>
std::string appended(V option, V text, Options& o) {
  typename FieldType<Field>::value_type item;
  std::string error = Parse(option, text, item);
  if (error.empty()) (o.*Field).push_back(std::move(item));
  return error;
}

// Two ways in turn, the second only when the first went well.
template <auto First, auto Then>
std::string both(V option, V text, Options& o) {
  std::string error = First(option, text, o);
  return error.empty() ? Then(option, text, o) : error;
}

}  // namespace host::rows
