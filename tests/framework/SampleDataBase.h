// The console's data base read from the generated sample working directory,
// as the first Model Connect reads it (without the name directory).
#pragma once

#include "ModelVariablesDataBase.h"
#include "Tamsel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

namespace orven::testing {

inline std::unique_ptr<ModelVariablesDataBase> ReadSampleDataBase() {
    tamsel::SetQuiet(true);
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return nullptr;
    if (chdir(ORVEN_SAMPLE_DIR) != 0) return nullptr;
    auto db = std::make_unique<ModelVariablesDataBase>();
    db->Clear();
    const bool read = static_cast<bool>(db->ReadDataBaseFile());
    if (chdir(cwd) != 0 || !read) return nullptr;
    return db;
}

}  // namespace orven::testing
