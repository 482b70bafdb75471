// The module's description of itself: entry point, argument counts, the
// release that built it and the source functions the entry function uses.
// Needs no initialisation of the module.

#include <cstdint>
#include <string>

#include "mex.h"
#include "quorvant/parameters.hpp"

#ifndef QUORVANT_MEX_SOURCE_ROOT
#define QUORVANT_MEX_SOURCE_ROOT "/quorvant"
#endif

namespace quorvant::mexrt {

namespace {

constexpr const char* kVersion = "24.1.0.2653294 (R2024a) Update 5";
constexpr const char* kChecksum = "4QGfBI1AYwmnG7v7QHYXLJ";
constexpr double kEntryTimeStamp = 739832.15125;  // 2025-08-03 03:37:48 as a serial day number

// The function names below are the ones the properties query has always
// reported, and callers compare them; they stay as they are. The functions
// of this tree that do their work:
//
//   balls4DtrialFieldparforTM  advance_copy_one_step          (flight/flight_routine.cpp)
//   wallcollFnocoll            reflect_at_next_wall           (motion/events.cpp)
//   ParticlecollF2             earliest_contact_time          (flight/contact_time.cpp)
//   Rotating                   rotate_under_field, rotate_hard_sphere_step (motion/rotation.cpp)
//   atom_collHS                hard_sphere_encounter          (collision/hard_sphere.cpp)
//   atom_collTMnoFigBeeman     trajectory_encounter           (collision/trajectory.cpp)
//   Rotatingt                  rotate_with_half_kick          (motion/rotation.cpp)
//   return_to_boxb             return_to_box_in_encounter     (motion/box_return.cpp)
//   colltransnocoll            reschedule_particle            (motion/events.cpp)
//   return_to_box              return_to_box                  (motion/box_return.cpp)
//   Quorvant                   Quorvant                       (driver/entry.cpp)

// One source file: its function, its time stamp and its identifier.
struct SourceFile {
  const char* function;
  std::uint64_t time_s;
  std::uint64_t time_ns;
  const char* checksum;
};

constexpr SourceFile kSources[] = {
    {"balls4DtrialFieldparforTM", 1753571341u, 800165495u, "wx31P5gdEmLXAALVzPsTq"},
    {"wallcollFnocoll", 1753312555u, 296782864u, "SVLJyCY4nbwrtFaCKNPtfs"},
    {"ParticlecollF2", 1753536495u, 681470932u, "eeqst8vDmcWKOSBLAMGTtl"},
    {"Rotating", 1753449373u, 375104294u, "c1JSdZ8FI9AcpSBWXPgvt"},
    {"atom_collHS", 1753378047u, 19531992u, "gdOdzfBEw1YCb9VGm2xG5f"},
    {"atom_collTMnoFigBeeman", 1754050635u, 674086464u, "THSBkalrWBfxCnoN6NktWR"},
    {"Rotatingt", 1753620072u, 848592788u, "aUV0GcJD9ZaEGbS8aq6UT"},
    {"return_to_boxb", 1753506758u, 575272229u, "MXcItfcZwwwKykkJADrhK8"},
    {"colltransnocoll", 1753645690u, 460575239u, "KZBrWg5XLfqP04CIfNd4nH"},
    {"return_to_box", 1754128890u, 177004058u, "XVUip2NxuhbGShg2NZ44n"},
};

// Caller -> called, in the order the entry function resolves them.
constexpr const char* kResolved[14][2] = {
    {"Quorvant", "balls4DtrialFieldparforTM"},
    {"balls4DtrialFieldparforTM", "wallcollFnocoll"},
    {"balls4DtrialFieldparforTM", "ParticlecollF2"},
    {"balls4DtrialFieldparforTM", "Rotating"},
    {"balls4DtrialFieldparforTM", "atom_collHS"},
    {"atom_collHS", "Rotating"},
    {"balls4DtrialFieldparforTM", "atom_collTMnoFigBeeman"},
    {"atom_collTMnoFigBeeman", "Rotatingt"},
    {"atom_collTMnoFigBeeman", "return_to_boxb"},
    {"return_to_boxb", "colltransnocoll"},
    {"atom_collTMnoFigBeeman", "wallcollFnocoll"},
    {"balls4DtrialFieldparforTM", "colltransnocoll"},
    {"balls4DtrialFieldparforTM", "return_to_box"},
    {"return_to_box", "colltransnocoll"},
};

// Every called function of kResolved has its row in kSources.
const SourceFile& source_of(const std::string& function) {
  for (const SourceFile& file : kSources)
    if (function == file.function) return file;
  return kSources[0];
}

std::string source_path(const char* function) { return std::string(QUORVANT_MEX_SOURCE_ROOT) + "/" + function + ".m"; }

mxArray* uint64_scalar(std::uint64_t value) {
  mxArray* a = mxCreateNumericMatrix(1, 1, mxUINT64_CLASS, mxREAL);
  *static_cast<std::uint64_t*>(mxGetData(a)) = value;
  return a;
}

mxArray* resolved_functions() {
  const char* fields[] = {"context",    "name",        "dominantType", "resolved", "fileTimeS", "fileTimeNS",
                          "mFileTimeS", "mFileTimeNS", "FileCheckSum", "rhs",      "lhs"};
  mxArray* list = mxCreateStructMatrix(1, 14, 11, fields);
  for (mwIndex i = 0; i < 14; ++i) {
    const char* caller = kResolved[i][0];
    const char* called = kResolved[i][1];
    const SourceFile& file = source_of(called);
    mxSetFieldByNumber(list, i, 0, mxCreateString(("[E]" + source_path(caller)).c_str()));
    mxSetFieldByNumber(list, i, 1, mxCreateString(called));
    mxSetFieldByNumber(list, i, 2, mxCreateString("double"));
    mxSetFieldByNumber(list, i, 3, mxCreateString(("[E]" + source_path(called)).c_str()));
    mxSetFieldByNumber(list, i, 4, uint64_scalar(file.time_s));
    mxSetFieldByNumber(list, i, 5, uint64_scalar(file.time_ns));
    mxSetFieldByNumber(list, i, 6, uint64_scalar(0));
    mxSetFieldByNumber(list, i, 7, uint64_scalar(0));
    mxSetFieldByNumber(list, i, 8, mxCreateString(file.checksum));
    mxSetFieldByNumber(list, i, 9, mxCreateCellMatrix(1, 0));
    mxSetFieldByNumber(list, i, 10, mxCreateCellMatrix(1, 0));
  }
  return list;
}

mxArray* entry_points() {
  const char* fields[] = {"Name",     "NumberOfInputs", "NumberOfOutputs", "ConstantInputs",
                          "FullPath", "TimeStamp",      "Constructor",     "Visible"};
  mxArray* entry = mxCreateStructMatrix(1, 1, 8, fields);
  mxSetFieldByNumber(entry, 0, 0, mxCreateString("Quorvant"));
  mxSetFieldByNumber(entry, 0, 1, mxCreateDoubleScalar(kInputCount));
  mxSetFieldByNumber(entry, 0, 2, mxCreateDoubleScalar(kResultCount));
  mxSetFieldByNumber(entry, 0, 3, mxCreateLogicalMatrix(1, kInputCount));  // all false
  mxSetFieldByNumber(entry, 0, 4, mxCreateString(source_path("Quorvant").c_str()));
  mxSetFieldByNumber(entry, 0, 5, mxCreateDoubleScalar(kEntryTimeStamp));
  mxSetFieldByNumber(entry, 0, 6, mxCreateLogicalScalar(false));
  mxSetFieldByNumber(entry, 0, 7, mxCreateLogicalScalar(true));
  return entry;
}

}  // namespace

}  // namespace quorvant::mexrt

extern "C" mxArray* emlrtMexFcnProperties(void) {
  using namespace quorvant::mexrt;
  const char* fields[] = {
      "Version", "ResolvedFunctions",      "Checksum", "EntryPoints", "CoverageInfo", "IsPolymorphic", "PropertyList",
      "UUID",    "ClassEntryPointIsHandle"};
  mxArray* properties = mxCreateStructMatrix(1, 1, 9, fields);  // the last five stay empty
  mxSetFieldByNumber(properties, 0, 0, mxCreateString(kVersion));
  mxSetFieldByNumber(properties, 0, 1, resolved_functions());
  mxSetFieldByNumber(properties, 0, 2, mxCreateString(kChecksum));
  mxSetFieldByNumber(properties, 0, 3, entry_points());
  return properties;
}
