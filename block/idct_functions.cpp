// Choice of the inverse-transform kernels for this processor.
#include "block/idct_functions.h"

namespace orv {

IdctIsa BestIdctIsa() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return IdctIsa::Avx2;
  return IdctIsa::Sse2;  // always present on x86-64
}

IdctFunctions MakeIdctFunctions(IdctIsa isa) {
  IdctFunctions table{};
  FillIdctIntPortable(table);
  FillIdctFloatPortable(table);
  if (isa >= IdctIsa::Sse2) {
    FillIdctIntSse2(table);
    FillIdctFloatSse2(table);
  }
  if (isa >= IdctIsa::Avx2) FillIdctIntAvx2(table);
  return table;
}

const IdctFunctions ProcessorIdctFunctions = MakeIdctFunctions(BestIdctIsa());

}  // namespace orv
