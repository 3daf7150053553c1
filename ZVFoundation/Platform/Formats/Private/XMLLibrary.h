#pragma once

#include <libxml/parser.h>

namespace zv {

/// Call before any use of libxml2, whose own first-use set-up is not safe on several threads.
inline void prepareXMLLibrary() { [[maybe_unused]] static const bool isPrepared = (xmlInitParser(), true); }

}  // namespace zv
