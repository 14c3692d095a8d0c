/*
 * Lays out the same block of read-outs, ranges and pictures for two crew members, and keeps the
 * read-outs current from the model's data base. kReadouts ties each value index to a crew member,
 * a kind of reading and a text format, and the constructor, Format and Shown all work from it.
 * Builder scales the design pixels to the screen. update runs on a worker thread and only formats
 * texts there; the widgets are written by the closures it hands to the GUI thread.
 */
#include "CrewBioPanel.h"

#include "JpegPicture.h"
#include "EcgTraceWindow.h"
#include "GuiHandoff.h"
#include "ModelIndexes.h"
#include "ModelVariablesDataBase.h"
#include "ScreenScale.h"
#include "TextFit.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Shared_Image.H>

#include <cstdio>

namespace orven {

namespace {

constexpr int kCrewStep = 200;  // crew 2 stands this much lower

// The read-outs: value index, crew, which, format, and the value of the
// widest text a crew member's readings give.
enum Which { kPulse, kRespiration, kOxygen, kSystolic, kDiastolic, kTemperature };
// The Which value is also the reading's place among its crew member's six texts in Shown, so
// reordering the enum reorders what Shown returns.
struct ReadoutRow {
    int valueIndex;
    int crew;
    Which which;
    const char* format;
    float widest;
};
// The two crews' indexes do not run in parallel: oxygen is 164 and 178, temperature 165 and 174.
// An index therefore has to be looked up here and cannot be had by adding an offset. Each crew
// member needs one row for each kind of reading.
constexpr ReadoutRow kReadouts[12] = {
    {kCrew1Pulse, 0, kPulse, "%4.0f", 888}, {161, 0, kRespiration, "%5.0f", 88},
    {164, 0, kOxygen, "%4.0f", 888},        {165, 0, kTemperature, "%3.1f", 88.8f},
    {166, 0, kSystolic, "%3.0f", 888},      {167, 0, kDiastolic, "%3.0f", 888},
    {kCrew2Pulse, 1, kPulse, "%4.0f", 888}, {171, 1, kRespiration, "%5.0f", 88},
    {174, 1, kTemperature, "%3.1f", 88.8f}, {175, 1, kSystolic, "%3.0f", 888},
    {176, 1, kDiastolic, "%3.0f", 888},     {178, 1, kOxygen, "%4.0f", 888},
};

// Null for an index that has no read-out, such as 162.
const ReadoutRow* RowOf(int valueIndex) {
    for (const ReadoutRow& r : kReadouts)
        if (r.valueIndex == valueIndex) return &r;
    return nullptr;
}

// The first subscript is the screen mode from CheckScreenMode, which must be 0 to 2; the second is
// the place in pictures_: heart, lung, legend.
constexpr const char* kPictures[3][3] = {
    {"Data/Biomed/EcgHeart_1280x1024_40x40.jpg", "Data/Biomed/RespLung_1280x1024_40x40.jpg",
     "Data/Biomed/EcgLegend_1280x1024_34x98.jpg"},
    {"Data/Biomed/EcgHeart_1024x768_32x32.jpg", "Data/Biomed/RespLung_1024x768_32x32.jpg",
     "Data/Biomed/EcgLegend_1024x768_27x73.jpg"},
    {"Data/Biomed/EcgHeart_800x600_25x23.jpg", "Data/Biomed/RespLung_800x600_25x23.jpg",
     "Data/Biomed/EcgLegend_800x600_21x57.jpg"},
};

// Widgets in design pixels of the panel, scaled.
class Builder {
  public:
    Builder(float sx, float sy) : sx_(sx), sy_(sy) {}
    int X(int v) const { return ScaleBy(sx_, v); }
    int Y(int v) const { return ScaleBy(sy_, v); }
    // Text sizes follow the horizontal scale alone, also where the vertical one differs.
    int Size(int v) const { return ScaleBy(sx_, v); }

    Fl_Box* Frame(int x, int y, int w, int h) const {
        auto* b = new Fl_Box(X(x), Y(y), X(w), Y(h));
        b->box(FL_BORDER_FRAME);
        b->color(212);
        return b;
    }
    // An Fl_Group opens itself when constructed, so widgets made next become its children until
    // the caller calls end(). Their coordinates still count from the window and not from the
    // group.
    Fl_Group* Group(int x, int y, int w, int h) const {
        auto* g = new Fl_Group(X(x), Y(y), X(w), Y(h));
        g->box(FL_BORDER_FRAME);
        g->color(212);
        return g;
    }
    Fl_Box* Range(int x, int y, int w, int h, const char* text) const {
        // The label keeps the text's pointer, so text has to be a literal or something that lives
        // as long as the box.
        auto* b = new Fl_Box(X(x), Y(y), X(w), Y(h), text);
        b->box(FL_FLAT_BOX);
        b->color(32);
        b->labelfont(0);
        b->labelcolor(247);
        b->labelsize(Size(FL_NORMAL_SIZE));
        return b;
    }
    Fl_Box* Symbol(int x, int y, int w, int h, const char* text, int size) const {
        auto* b = new Fl_Box(X(x), Y(y), X(w), Y(h), text);
        b->box(FL_FLAT_BOX);
        b->color(0);
        b->labelfont(0);
        b->labelcolor(247);
        b->labelsize(Size(size));
        return b;
    }
    // Style V (vital value), or style P (pressure) without the alignment.
    Fl_Output* Readout(int x, int y, int w, int h, bool vital) const {
        auto* o = new Fl_Output(X(x), Y(y), X(w), Y(h));
        o->box(FL_FLAT_BOX);
        o->color(0);
        o->labelfont(0);
        o->textfont(FL_HELVETICA_BOLD);
        o->textsize(Size(30));
        o->textcolor(2);
        if (vital) o->align(FL_ALIGN_INSIDE);
        return o;
    }
    Fl_Box* Picture(int x, int y, int w, int h, Fl_JPEG_Image* image) const {
        auto* b = new Fl_Box(X(x), Y(y), X(w), Y(h));
        // A picture that cannot be read leaves its box empty.
        if (image && image->w() > 0 && image->h() > 0) b->image(image);
        return b;
    }

  private:
    float sx_, sy_;
};

}  // namespace

CrewBioPanel::CrewBioPanel(int x, int y, int w, int h, const char* label)
    : Fl_Window(x, y, w, h, label) {
    ScreenScale* scale = ScreenScale::Instance();
    const Builder b(scale->ScaleX(), scale->ScaleY());
    fl_register_images();
    const int mode = scale->CheckScreenMode();
    for (int i = 0; i < 3; ++i) pictures_[i] = LoadJpegPicture(kPictures[mode][i]);
    // A read-out's slot is its distance from kBioFirst; slots that are not set here stay null,
    // which is how Readout reports an index without a widget.
    auto set = [this](int valueIndex, Fl_Output* o) { readouts_[valueIndex - kBioFirst] = o; };

    b.Frame(3, 3, 553, 187);
    b.Frame(3, 203, 553, 187);
    // Frames 80 wide at steps of 79 overlap by one design pixel, so neighbours share a border: the
    // first covers 165 to 244 and the second begins at 244.
    for (int x0 : {165, 244, 323, 402}) b.Frame(x0, 93, 80, 10);

    for (int crew = 0; crew < 2; ++crew) {
        const int d = crew * kCrewStep;
        // Finds the value index of this crew member's reading. The kBioFirst at the end is reached
        // only if kReadouts lacks the pair, and it holds all twelve.
        auto index = [crew](Which which) {
            for (const ReadoutRow& r : kReadouts)
                if (r.crew == crew && r.which == which) return r.valueIndex;
            return kBioFirst;
        };
        Fl_Group* g = b.Group(3, 3 + d, 124, 63);
        b.Picture(8, 8 + d, 40, 40, pictures_[0]);
        b.Range(58, 44 + d, 55, 18, "40-170");
        set(index(kPulse), b.Readout(52, 5 + d, 62, 40, true));
        g->end();

        g = b.Group(3, 127 + d, 124, 63);
        b.Range(58, 170 + d, 55, 18, "90-100");
        set(index(kOxygen), b.Readout(52, 132 + d, 62, 40, true));
        b.Symbol(5, 135 + d, 28, 28, "0", 35);
        b.Symbol(28, 150 + d, 12, 15, "2", FL_NORMAL_SIZE);
        g->end();

        g = b.Group(3, 65 + d, 124, 63);
        b.Picture(8, 70 + d, 40, 40, pictures_[1]);
        b.Range(58, 104 + d, 55, 18, "04-40");
        set(index(kRespiration), b.Readout(52, 66 + d, 62, 40, true));
        g->end();

        g = b.Group(126, 102 + d, 113, 88);
        b.Symbol(130, 115 + d, 35, 35, "B", 30);
        b.Symbol(130, 145 + d, 35, 35, "P", 30);
        set(index(kSystolic), b.Readout(170, 112 + d, 62, 30, false));
        set(index(kDiastolic), b.Readout(170, 150 + d, 62, 30, false));
        // The box has no height and shows only its label: FL_ALIGN_TOP without FL_ALIGN_INSIDE
        // draws the underscores above y 146, as a rule between the systolic read-out, which ends
        // at 142, and the diastolic one, which starts at 150.
        auto* bar = new Fl_Box(b.X(168), b.Y(146 + d), b.X(64), 0, "________");
        bar->box(FL_FLAT_BOX);
        bar->labelcolor(247);
        bar->labelsize(b.Size(FL_NORMAL_SIZE));
        bar->align(FL_ALIGN_TOP);
        g->end();

        g = b.Group(238, 102 + d, 124, 88);
        b.Range(292, 170 + d, 68, 18, "36.0-38.0");
        set(index(kTemperature), b.Readout(292, 130 + d, 62, 40, true));
        b.Symbol(242, 125 + d, 15, 15, "o", 16);
        b.Symbol(253, 135 + d, 30, 30, "C", 35);
        g->end();

        g = b.Group(361, 102 + d, 195, 88);
        g->label(crew == 0 ? "Astronaut 1 OBS Data" : "Astronaut 2 OBS Data");
        g->labelfont(0);
        g->labelsize(b.Size(17));
        g->labelcolor(247);
        g->align(FL_ALIGN_INSIDE);
        g->end();
    }
    // The traces are laid out in screen pixels for the 1280x1024 screen; on
    // a smaller one the panel shrinks around them, so they shrink with it
    // instead of covering its read-outs.
    for (int crew = 0; crew < 2; ++crew) {
        const int d = crew * kCrewStep;
        traces_[crew] = new EcgTraceWindow(b.X(163), b.Y(5 + d), b.X(kEcgTraceW), b.Y(kEcgTraceH));
        // A GL window is a group too and opens itself when constructed; without this end() the
        // widgets made next would land inside the trace.
        traces_[crew]->end();
    }
    b.Picture(128, 4, 34, 98, pictures_[2]);
    b.Picture(128, 204, 34, 98, pictures_[2]);
    end();
    // Fitted once, to the widest text expected, so that later values need no new fit. The padding
    // of the format counts as well: 88 under "%5.0f" is three spaces and two digits.
    for (const ReadoutRow& r : kReadouts)
        FitText(*readouts_[r.valueIndex - kBioFirst], {Format(r.valueIndex, r.widest).c_str()});
}

CrewBioPanel::~CrewBioPanel() {
    // The boxes show the pictures: the widgets go first.
    clear();
    // Each picture is shown in two boxes, one for each crew member, but is held once in pictures_
    // and so deleted once; deleting a null entry does nothing.
    for (Fl_JPEG_Image* p : pictures_) delete p;
}

// Null both outside kBioFirst to kBioLast and for an index in that range without a read-out, so
// callers have to test the result.
Fl_Output* CrewBioPanel::Readout(int valueIndex) const {
    if (valueIndex < kBioFirst || valueIndex > kBioLast) return nullptr;
    return readouts_[valueIndex - kBioFirst];
}

// Touches no widget, so the worker thread can call it. A pulse of 72.4 under "%4.0f" gives two
// spaces and 72. Even the largest float takes 39 digits before the point, which fits in the 64
// characters.
std::string CrewBioPanel::Format(int valueIndex, float value) {
    const ReadoutRow* row = RowOf(valueIndex);
    if (!row) return {};
    char text[64];
    std::snprintf(text, sizeof text, row->format, value);
    return text;
}

// Both ends of the range are included, and indexes without a read-out are skipped. Without a data
// base the read-outs keep their last texts.
void CrewBioPanel::update(int first, int last, GuiHandoff& handoff) {
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    if (!db) return;
    for (int v = first; v <= last; ++v) {
        Fl_Output* o = Readout(v);
        if (!o) continue;
        std::string text = Format(v, db->RecordValue(v));
        // The closure owns a copy of the text but only points at the widget, so the panel must
        // still exist when it runs. An unchanged text is not set again, which spares a redraw.
        handoff.Put(v, [o, text] {
            if (text != o->value()) o->value(text.c_str());
        });
    }
}

// Reads the widgets and not the data base, so it gives what is on the screen even when a newer
// value waits to be written. The place is 6 x crew + which: the second crew member's oxygen goes
// to 6 + 2 = 8.
BioReadouts CrewBioPanel::Shown() const {
    BioReadouts shown;
    for (const ReadoutRow& r : kReadouts) {
        Fl_Output* o = Readout(r.valueIndex);
        shown[6 * r.crew + r.which] = o && o->value() ? o->value() : "";
    }
    return shown;
}

}  // namespace orven
