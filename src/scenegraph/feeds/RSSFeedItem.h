#pragma once
// One item of a feed as the feed nodes show it: its texts, the clock texts
// and keys of its time window, and the images it names with their files in
// the image cache.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Scenegraph {

struct RSSFeedImage {
    std::string url;
    std::string localFile; // empty until cached
};

struct RSSFeedItem {
    std::u16string display;                     // title, plus "\n" and the time range when both clock texts exist
    std::u16string timeRange;                   // from-text " - " to-text
    std::u16string titleAndDescription;
    std::u16string displayAndDescription;
    std::u16string title;
    std::u16string description;
    std::u16string caption;
    std::u16string mandarinTitle;
    std::u16string mandarinDisplay;
    std::u16string mandarinContent;
    std::u16string mandarinDisplayAndContent;
    std::string fromText;
    std::string toText;
    std::string imageFile;
    int32_t startEpoch = 0;
    int32_t endEpoch = 0;
    int32_t category = 0;
    int32_t startHour = 0;
    int32_t startMinute = 0;
    int32_t startDateKey = 0;
    int32_t endHour = 0;
    int32_t endMinute = 0;
    int32_t endDateKey = 0;
    bool hasTimes = false;
    std::vector<std::u16string> links;
    std::vector<RSSFeedImage> images;

    int32_t GetStartMinute() const { return startHour * 60 + startMinute; }
    int32_t GetEndMinute() const { return endHour * 60 + endMinute; }

    // The text of a display field: 0 title, 1 display, 2 description,
    // 3 time range, 4 title and description, 5 display and description,
    // 6 mandarin display, 7 mandarin display and content, 8 mandarin title,
    // 9 mandarin content, 10 caption; null for any other field.
    const std::u16string* GetTextField(int32_t field) const;
};

} // namespace Tessarine::Scenegraph
