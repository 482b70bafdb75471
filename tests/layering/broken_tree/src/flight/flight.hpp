#pragma once
#include "motion/events.hpp"
  #  include "driver/setup.hpp"
