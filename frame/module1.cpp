#include "module1.h"

namespace sorori {

Module1Data Module1;

}  // namespace sorori
