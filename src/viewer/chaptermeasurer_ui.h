// Measures chapters in the measuring process (ravelund-measure), one after
// another, at the size of the reading view. The process starts with the
// first request and runs until stop(): the page counter ends it as soon as
// the pages are counted.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "viewer/pagecounter.h"

namespace viewer {

// Its answers come from the main loop; nothing when the measuring process
// could not run or ended.
class ChapterMeasurer : public pagecounter::Measurer {
public:
    ChapterMeasurer();
    ~ChapterMeasurer() override;
    ChapterMeasurer(const ChapterMeasurer&) = delete;
    ChapterMeasurer& operator=(const ChapterMeasurer&) = delete;

    // Measures the chapter file at this size, with the reader's style (zoom,
    // colours, the text's appearance) laid over it as the reading view lays
    // it; a later call
    // replaces the request of an earlier one whose answer has not come yet.
    void measure(const std::string& path, pagecounter::Size size, const stylesheet::ReaderStyle& style,
                 Done done) override;
    // Forgets the request under way: its answer comes to nobody.
    void cancel() override;
    // Ends the measuring process, forgetting the request under way; the
    // next request starts it anew.
    void stop() override;

private:
    // Starts the measuring process, if it is not running.
    bool prepare();  // false when it cannot run
    struct Process;
    std::unique_ptr<Process> process_;
};

}  // namespace viewer
