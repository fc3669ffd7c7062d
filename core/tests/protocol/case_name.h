#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qor::testing {

// Names each case of a parameterised test after its `name` field.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace qor::testing
