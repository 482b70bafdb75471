#pragma once
// A whole run with the encounter record, and its summary: for the tests that
// hold the two cross sections of a simulated run (the drift's and the
// encounters') against each other and against what the model must give.

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/summary.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "support/hosts.hpp"
#include "support/run_checks.hpp"

namespace quorvant::testing {

// Runs `owned` on `threads` threads with the encounter record (every step's
// history is kept) and the rotation scheme, checks that every copy finished
// and returns the summary. The results do not depend on the thread count.
inline PhysicalSummary summarise_recorded_run(OwnedParameters& owned, int threads = 2,
                                              RotationScheme rotation = RotationScheme::written) {
  omp_set_dynamic(0);
  omp_set_num_threads(threads);
  SimulationOptions options;
  options.rotation = rotation;
  options.record_encounters = true;
  RecordingHost host;
  ResultArrays results;
  Quorvant(owned.record, host, results, options);
  expect_sound_finished_run(owned.record, results, "recorded run");
  return compute_summary(owned.record, results);
}

// The field E_0 times `factor`.
inline void scale_field(OwnedParameters& owned, double factor) {
  set_scalar_input(owned, "E_0", owned.record.E_0 * factor);
}

// The box's first `count` gas molecules only (few and m cut; the box shrinks
// with them at the same density). Not for a mixture.
inline void keep_gas_molecules(OwnedParameters& owned, std::int64_t count) {
  const ArrayView few = owned.record.few;
  const ArrayView m = owned.record.m;
  set_matrix_input(owned, "few", MatrixValue{1, count, std::vector<double>(few.data, few.data + count)});
  set_matrix_input(owned, "m", MatrixValue{1, count, std::vector<double>(m.data, m.data + count)});
}

// The figures behind the check of the two cross sections, in one line.
inline std::string cross_section_figures(const PhysicalSummary& s) {
  char text[512];
  std::snprintf(text, sizeof text,
                "E/N %.3g Td, T_eff %.5g K (heating %.3g%%), drift %.4g +/- %.2g A^2 (batch %.2g), encounters "
                "%.4g +/- %.2g A^2 (batch %.2g), ratio %.4g +/- %.2g, T_enc %.5g +/- %.2g K, %.0f encounters per copy",
                s.reduced_field, s.effective_temperature, 100 * s.field_heating, s.cross_section.value,
                s.cross_section.error, s.cross_section.batch_error, s.encounter_cross_section.value,
                s.encounter_cross_section.error, s.encounter_cross_section.batch_error, s.cross_section_ratio,
                s.cross_section_ratio_error, s.encounter_temperature.value, s.encounter_temperature.error,
                s.encounters_per_copy);
  return text;
}

}  // namespace quorvant::testing
