// How many CPUs this process may run on: the CPUs of its affinity mask, fewer when a container's CPU
// quota (cgroup v2 cpu.max, or v1's CFS quota) allows less time than that, and at least one.
#pragma once

#include <optional>
#include <string_view>

namespace pxcodec {

unsigned UsableCpus();

// The CPUs a cgroup's cpu.max text ("quota period", or "max period" for none) allows, rounded up;
// nothing when it sets no limit or cannot be read. v1's two files, joined by a space, read the same
// way, with -1 for none.
std::optional<unsigned> CpusOfQuota(std::string_view cpuMax);

} // namespace pxcodec
