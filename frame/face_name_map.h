// The application's map from a font face name to the face drawn in its
// place (both UTF-16), kept in name order. The text functions fill it.
#pragma once

#include <map>
#include <string>

namespace quarls {

using FaceNameMap = std::map<std::wstring, std::wstring>;

}  // namespace quarls
