#pragma once
// Module-wide runtime state of the MEX binding: the root context of a call,
// the two module locks, the non-finite constants and the host's interrupt
// flag. The host calls the exports below without arguments, so this state
// lives as long as the loaded module.

#include "mex/root_context.hpp"

namespace quorvant::mexrt {

struct NonFiniteConstants {
  double inf = 0, minus_inf = 0, nan = 0;
  float inf_single = 0, minus_inf_single = 0, nan_single = 0;
};

// Valid between Quorvant_initialize and Quorvant_terminate (or the end of a
// failed call); raises a host error otherwise.
RootContext& root_context();
// Obtained from the host by the first initialisation.
const NonFiniteConstants& non_finite_constants();

// The simple and the nestable module lock, created at the start and
// destroyed at the end of every call.
void create_module_locks();
void destroy_module_locks();
// Runs lockee(context, data) while holding the simple module lock.
void module_lock_function(Lockee lockee, void* context, void* data);

// True when the user has asked the host to interrupt.
bool host_interrupt_pending();
// After an interrupt has been turned into an error of the call: leaves the
// host's interrupt state as it is when nothing is pending.
void acknowledge_host_interrupt();

// The end of a call that failed: releases what the reference stack still
// holds and drops the root context (the normal end is Quorvant_terminate).
void abandon_call() noexcept;

}  // namespace quorvant::mexrt

extern "C" {
void Quorvant_initialize(void);
void Quorvant_terminate(void);
void Quorvant_atexit(void);
}
