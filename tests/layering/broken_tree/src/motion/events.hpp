#pragma once
#include "numerics/numerics.hpp"
#include "quorvant/types.hpp"
