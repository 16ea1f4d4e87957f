/*
 * Forwards every wait to shown_, and queues keys_ only after the first.
 */
#include "host/typed_name_front_end.h"

#include "pc/machine.h"

namespace host {

void TypedNameFrontEnd::WaitForKey(pc::Machine& machine) {
  shown_.WaitForKey(machine);
  if (typed_) return;
  typed_ = true;
  machine.TypeAfterFirstKey(keys_);
}

}  // namespace host
