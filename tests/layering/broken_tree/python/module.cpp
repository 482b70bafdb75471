// A front end built on another front end: the Python module reaching into the command line.
#include "cli/summary.hpp"
