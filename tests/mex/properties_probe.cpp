// properties_probe(path): loads the module at path by itself, asks it for
// its properties structure and returns that structure. Lets a test query the
// module the way a host does, without calling it.

#include <dlfcn.h>

#include "mex.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)nlhs;
  if (nrhs != 1 || !mxIsChar(prhs[0])) mexErrMsgIdAndTxt("properties_probe:usage", "usage: properties_probe(path)");
  char* path = mxArrayToString(prhs[0]);
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  mxFree(path);
  if (module == nullptr) mexErrMsgIdAndTxt("properties_probe:load", "cannot load the module: %s", dlerror());
  using Query = mxArray* (*)(void);
  auto query = reinterpret_cast<Query>(dlsym(module, "emlrtMexFcnProperties"));
  if (query == nullptr) {
    dlclose(module);
    mexErrMsgIdAndTxt("properties_probe:symbol", "the module exports no emlrtMexFcnProperties");
  }
  plhs[0] = query();
  // The module stays loaded: the host may be using it too.
}
