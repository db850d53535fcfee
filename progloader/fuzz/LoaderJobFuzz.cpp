// Fuzz target: arbitrary job files through the loader's job reader, then the rules the job's settings
// select.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "progloader/DownloadRun.h"
#include "progloader/modVeltrunic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace modVeltrunic;
    try {
        LoaderJob job;
        ApplyLoaderJob(job, std::string(reinterpret_cast<const char*>(data), size));
        (void)job.DeviceAddressUsable();
        (void)UsbModelTag(job.ModelName, UsbWindow::Download);
        (void)UsbModelTag(job.ModelName, UsbWindow::Upload);
        (void)progloader::DownloadRun::ComputePageEnd(job.CodeSpaceLines, job.CodeSpaceLines,
                                                      PageSize(job.ModelName));
        (void)Quoted(job.CompiledFileName);
    } catch (const std::exception&) {
        // A run-time failure of the reader: the loader writes it as the failure result.
    }
    return 0;
}
