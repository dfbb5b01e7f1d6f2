// Reading a demo description's values in tests: a table's field by name, a field's text.
#pragma once

#include <string>

#include "authoring/DemoDescription.h"

namespace desctest {

inline const authoring::DescValue* Field(const authoring::DescValue& table,
                                         const std::string& key) {
  for (const auto& [name, value] : table.fields)
    if (name == key) return &value;
  return nullptr;
}

inline std::string Text(const authoring::DescValue& table, const char* key) {
  const authoring::DescValue* v = Field(table, key);
  return v && v->kind == authoring::DescValue::Kind::String ? v->text : std::string();
}

}  // namespace desctest
