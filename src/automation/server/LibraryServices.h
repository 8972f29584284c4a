#pragma once
// The library's composition root: the real adapters behind the objects' services, made on
// first use and kept while the library is loaded.

#include "automation/AutomationServices.h"

namespace zk::automation {

const AutomationServices& libraryServices();

} // namespace zk::automation
