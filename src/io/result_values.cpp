// The results of a run in output order.

#include "io/result_values.hpp"

namespace quorvant {

std::vector<ResultValue> result_values(const ParameterRecord& params, const ResultArrays& results) {
  const MutableArrayView& pv = params.Particlevpar;
  const MutableArrayView& cg = params.collisionguest;
  std::vector<ResultValue> values = {
      {kResultNames[0], {pv.rows, pv.cols}, pv.data, static_cast<std::size_t>(pv.numel())},
      {kResultNames[1], {cg.rows, cg.cols}, cg.data, static_cast<std::size_t>(cg.numel())},
  };
  const HostArray* created[] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time,
                                &results.carry_time};
  for (const HostArray* array : created) {
    values.push_back({kResultNames[values.size()], array->dims(), array->data(), array->numel()});
  }
  return values;
}

std::vector<std::int64_t> finished_copy_numbers(const ResultArrays& results) {
  std::vector<std::int64_t> numbers;
  for (std::size_t k = 0; k < results.copy_finished.size(); ++k)
    if (results.copy_finished[k] != 0) numbers.push_back(static_cast<std::int64_t>(k + 1));
  return numbers;
}

}  // namespace quorvant
