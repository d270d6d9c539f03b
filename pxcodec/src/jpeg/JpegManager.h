// One of libjpeg's manager structs (source or destination) together with the C++ object behind it,
// so that libjpeg's callbacks, which get only the struct, find their way back to that object.
#pragma once

#include <type_traits>

namespace pxcodec {

template <typename Library, typename Owner> struct JpegManager {
  Library library; // first, so that libjpeg's pointer to it leads back here
  Owner *owner;

  static Owner &OwnerOf(Library *library) {
    static_assert(std::is_standard_layout_v<JpegManager>);
    return *reinterpret_cast<JpegManager *>(library)->owner;
  }
};

} // namespace pxcodec
