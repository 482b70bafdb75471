#include "events.hpp"
