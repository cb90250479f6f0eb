#include "LoggedScenes.h"
#include "ShowRecording.h"
#include "TemporaryDirectory.h"

#include "runtime/Screen.h"
#include "runtime/internal/ChangeLog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using kazami::testkit::LoggedScenes;
using kazami::testkit::SceneSplitter;
using kazami::testkit::ShowRecording;

// The benchmark splits the record of a real run with LoggedScenes: written
// by the run time's change log and read back, a whole cycle gives the same
// scenes, at the same times, as the recording of the show that the tests check.
TEST(SceneLog, TheRecordOfACycleSplitsIntoTheScenesOfTheShow)
{
    const ShowRecording& r = ShowRecording::at(forms::Screen::StandardTwipsPerPixel);
    ASSERT_EQ(r.scenes.size(), static_cast<std::size_t>(ShowRecording::SceneCount));
    kazami::testkit::TemporaryDirectory temp;
    const std::string path = temp.path() + "/changes.log";
    {
        forms::ChangeLog log(path);
        ASSERT_TRUE(log.isOpen());
        for (const forms::ControlChange& change : r.changes)
            log.changed(change);
    }
    // A saver killed while it wrote leaves half a line at the end.
    std::ofstream(path, std::ios::app) << "123456 photo Visi";

    std::ifstream in(path);
    const LoggedScenes logged(in);
    EXPECT_EQ(logged.changes(), static_cast<int>(r.changes.size()));
    ASSERT_EQ(logged.scenes().size(), r.scenes.size()) << "the next cycle's title opens a scene that never closes";
    for (std::size_t i = 0; i < r.scenes.size(); ++i) {
        const LoggedScenes::Scene& found = logged.scenes()[i];
        SCOPED_TRACE(found.scene->name);
        EXPECT_EQ(found.scene, &SceneSplitter::Cycle[i]);
        EXPECT_EQ(found.opened, r.changes[r.scenes[i].opened].time);
        EXPECT_EQ(found.closed, r.changes[r.scenes[i].hidden].time);
        EXPECT_EQ(found.picture, found.scene->picture);
    }
}

} // namespace
