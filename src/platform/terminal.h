// The terminal a program runs on: whether its error stream goes to one, and how wide that is.
#pragma once

#include <cstddef>

namespace copier {

bool StandardErrorIsTerminal();
// The columns of the terminal standard error goes to; 80 when it tells none.
std::size_t StandardErrorColumns();

}  // namespace copier
