#include "install/rules/product.h"
#include "version.h"  // generated from VANTREL_VERSION (cmake/version.cmake)

namespace vantrel::product {

const char* const kVersion = VANTREL_VERSION_TEXT;

}  // namespace vantrel::product
