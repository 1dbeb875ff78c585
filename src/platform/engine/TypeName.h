#pragma once

#include <string>
#include <typeinfo>

// The class name of a type as written in code, without namespaces: "GameManager" for
// ::GameManager and for game::GameManager; template arguments are kept ("Pool<Coin>").
std::string ReadableTypeName(const std::type_info& type);
