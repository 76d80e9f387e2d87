#pragma once

#include <ios>
#include <istream>
#include <iterator>

namespace engine {

// Reads a whole stream opened in binary mode into out (a std::string or a std::vector of bytes): in one
// read of the file's size where it has one, else (not a regular file) as far as it goes. False when
// reading failed; reaching the end is no failure.
template <class Bytes>
bool ReadWhole(std::istream& in, Bytes& out) {
  out.clear();
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0) {
    out.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(out.data()), size);
    out.resize(static_cast<size_t>(in.gcount()));
  } else {
    in.clear();
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (in.bad()) return false;
  in.clear();
  return true;
}

}  // namespace engine
