// A front end built on another front end: the Octave summary reaching into the command line.
#include "cli/summary.hpp"
