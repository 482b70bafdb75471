#pragma once
// The flight routine: advances one ion copy by one time step.

#include <vector>

#include "motion/copy_state.hpp"
#include "motion/events.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

// Scratch arrays of the sub-step passes, allocated once per copy and reused.
struct FlightScratch {
  std::vector<double> tentative_gas;  // N x 3, by component like gas_pos
  std::vector<double> d2;             // N
  // The index of the copy's event list, built afresh in every call and
  // kept through the wall events of the call.
  EventIndex event_index;
};

// Advances the copy by one step of the driver (k = 1-based step number) and
// returns the simulated time consumed.
double advance_copy_one_step(CopyState& state, const ParameterRecord& params, const std::vector<double>& atom_ones,
                             double k, FlightScratch& scratch, HostServices& host);

}  // namespace quorvant
