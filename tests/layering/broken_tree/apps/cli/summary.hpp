#pragma once
// The command line's own header, which no other front end may include.
