#include "mex/input_check.hpp"
#include "flight/flight.hpp"
#include <vector>
