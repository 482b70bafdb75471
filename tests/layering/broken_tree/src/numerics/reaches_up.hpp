#pragma once
#include "flight/flight.hpp"
