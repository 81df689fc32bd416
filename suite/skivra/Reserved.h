#pragma once
// The kit's answer to the placeholder slots of its contracts: nothing to do, result 0.
#include "contracts/Slots.h"

#define KIT_RESERVED(n) \
  int CONTRACT_CALL Reserved##n() override { return 0; }
