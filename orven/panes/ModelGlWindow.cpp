#include "ModelGlWindow.h"

#include "Consoles.h"
#include "GlText.h"
#include "ModelVariablesDataBase.h"
#include "Overlay.h"
#include "ScreenScale.h"
#include "Speech.h"
#include "TableLayout.h"
#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace orven {

namespace {

// A pane's table of captions and values makes room for its texts on the
// smaller screens only; a screen of no supported size (no layout factor)
// draws at design size.
bool TableGivesWay(int type, float scaleX) { return LabelFileOf(type) && scaleX > 0 && scaleX < 1; }

std::atomic<long long> g_keptPictureBytes{0};

void SetColour(OverlayColour c) {
    switch (c) {
        case OverlayColour::Green: glColor3f(0.0f, 5.0f, 0.0f); break;
        case OverlayColour::Red: glColor3f(5.0f, 0.0f, 0.0f); break;
        case OverlayColour::Yellow: glColor3f(5.0f, 5.0f, 0.0f); break;
        case OverlayColour::Black: glColor3f(0.0f, 0.0f, 0.0f); break;
        case OverlayColour::Current: break;
    }
}

void RunActions(const std::vector<LccAction>& actions) {
    for (const LccAction& a : actions) {
        switch (a.kind) {
            case LccAction::kStop: Fl::remove_timeout(ModelGlWindow::SpeakLccViolation); break;
            case LccAction::kStart:
                Fl::remove_timeout(ModelGlWindow::SpeakLccViolation);
                ModelGlWindow::SpeakLccViolation(nullptr);
                break;
            case LccAction::kSpeak: speech::Speak(1, a.text.c_str()); break;
        }
    }
}

}  // namespace

double OverlayUnitPixels(int paneHeight) { return paneHeight / (1000.0 * std::tan(M_PI / 180.0)); }

int OverlayTextSize(const std::string& format, int paneHeight, float scaleX) {
    const int size = static_cast<int>(13 * scaleX);
    static std::map<std::tuple<std::string, int, int>, int> sizes;
    auto [at, added] = sizes.try_emplace({format, paneHeight, size}, size);
    if (!added) return at->second;
    const std::string widest = OverlayWidestText(format);
    // A longer text than any box is made for takes the five-character
    // box's share of each character.
    const size_t shortest = 5;
    const float box =
        widest.size() <= kLongestBoxedText
            ? OverlayBoxWidth(widest.size())
            : OverlayBoxWidth(shortest) * static_cast<float>(widest.size()) / shortest;
    const int fitted =
        FittingGlSize(FL_HELVETICA_BOLD, size,
                      {{widest, static_cast<float>(box * OverlayUnitPixels(paneHeight))}});
    // Only the design size's share: the tank table's columns hold no
    // larger values at the smallest screen.
    at->second = std::max(fitted, static_cast<int>(std::lround(size * kReadableShare)));
    return at->second;
}

float OverlayBoxReach(const std::string& text, float boxWidth, int paneHeight) {
    return OverlayBoxReachOf(GlTextWidth(OverlayWidestForm(text)), boxWidth,
                             OverlayUnitPixels(paneHeight));
}

namespace {

// Where a record's measurement stands on a pane of the model type, in the
// pane's coordinates; false when the pane does not show it.
bool MeasurementPlace(const ModelVariableRecord& r, int type, float& x, float& y) {
    if (!ShowsOn(r, type)) return false;
    const bool alternate = ShowsAlternateView(type);
    x = alternate ? r.labelXAlt : r.labelX;
    y = alternate ? r.labelYAlt : r.labelY;
    return true;
}

// The current matrices and viewport.
struct Projection {
    GLdouble model[16], projection[16];
    GLint view[4];
    Projection() {
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, view);
    }
    void Project(double x, double y, GLdouble (&at)[3]) const {
        gluProject(x, y, 0, model, projection, view, &at[0], &at[1], &at[2]);
    }
};

// Pixels of one unit of the current matrices along x and along y, at a
// point of the pane.
void PixelsPerUnit(float x, float y, double& px, double& py) {
    const Projection p;
    GLdouble at[3], right[3], up[3];
    p.Project(x, y, at);
    p.Project(x + 1, y, right);
    p.Project(x, y + 1, up);
    px = std::fabs(right[0] - at[0]);
    py = std::fabs(up[1] - at[1]);
}

// Where the window's right edge stands at a point's height, in the pane's
// coordinates under the current matrices.
float RightEdge(float x, float y) {
    const Projection p;
    GLdouble at[3], edge[3];
    p.Project(x, y, at);
    if (!gluUnProject(p.view[0] + p.view[2], at[1], at[2], p.model, p.projection, p.view, &edge[0],
                      &edge[1], &edge[2]))
        return HUGE_VALF;
    return static_cast<float>(edge[0]);
}

// The labelling file's captions and lines stand over the finished picture,
// as the measurements do: no face of the model hides them, and they are
// neither lit nor textured. The switches the scene was drawn under come
// back afterwards, so the next draw finds what it set.
class OverThePicture {
  public:
    OverThePicture() {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
    }
    ~OverThePicture() { glPopAttrib(); }
    OverThePicture(const OverThePicture&) = delete;
    OverThePicture& operator=(const OverThePicture&) = delete;
};

}  // namespace

void TurnZoom::Press(int button, int x, int y) {
    if (button != FL_LEFT_MOUSE) return;
    lastX = x;
    lastY = y;
}

void TurnZoom::Drag(int button, int x, int y) {
    if (button == FL_LEFT_MOUSE) {
        rotY += x - lastX;
        rotX += y - lastY;
    } else if (button == FL_RIGHT_MOUSE) {
        zoom += y - lastY;
    }
    lastX = x;
    lastY = y;
}

ModelGlWindow::ModelGlWindow(int x, int y, int w, int h, const char* label)
    : Fl_Gl_Window(x, y, w, h, label) {}

ModelGlWindow::~ModelGlWindow() {
    // The toolkit's own destructor frees the context: the list goes first.
    ReleaseGl();
    Fl::remove_timeout(SpeakLccViolation);
}

void ModelGlWindow::hide() {
    ReleaseGl();
    Fl_Gl_Window::hide();
}

void ModelGlWindow::ReleaseGl() {
    // Contexts share their lists and textures, so one left behind would
    // outlive the window.
    if (shown() && context()) {
        make_current();
        sceneList_.Release();
        ReleaseContextObjects();
    }
    FreePicture();
    glContext_ = nullptr;
}

void ModelGlWindow::FreePicture() {
    g_keptPictureBytes -= static_cast<long long>(picture_.capacity());
    std::vector<unsigned char>().swap(picture_);
}

long long ModelGlWindow::KeptPictureBytes() { return g_keptPictureBytes.load(); }

int ModelGlWindow::handle(int event) { return Fl_Gl_Window::handle(event); }

int ModelGlWindow::TurnZoomEvent(int event, TurnZoom& view, bool turning) {
    switch (event) {
        case FL_PUSH:
            if (turning) view.Press(Fl::event_button(), Fl::event_x(), Fl::event_y());
            return 1;
        case FL_DRAG:
            if (turning) {
                view.Drag(Fl::event_button(), Fl::event_x(), Fl::event_y());
                redraw();
            }
            return 1;
        case FL_RELEASE: return 1;
        default: return -1;
    }
}

void ModelGlWindow::flush() {
    // The overlay is requested through the toolkit's redraw_overlay; from
    // then on it is drawn after every draw, in the back buffer, so one swap
    // shows both.
    if (damage() & FL_DAMAGE_OVERLAY) overlayShown_ = true;
    make_current();
    glDrawBuffer(GL_BACK);
    // Every context ends through hide(), which forgets it; invalidate()
    // keeps the context, and its list with it.
    if (context() != glContext_) {
        glContext_ = context();
        ++contextSerial_;
        picture_.clear();
    }
    const PictureKey key = CurrentKey();
    if (damage() == FL_DAMAGE_OVERLAY && valid() && !picture_.empty() && key == pictureKey_) {
        RestorePicture();
    } else {
        draw();
        KeepPicture(key);
        ++pictureDraws_;
    }
    if (overlayShown_) draw_overlay();
    swap_buffers();
    valid(1);
    ++updates_;
}

ModelGlWindow::PictureKey ModelGlWindow::CurrentKey() const {
    const int type = modelType_.load();
    const char* labels = LabelFileOf(type);
    return {w(), h(), type, labels ? HeldLabelsOf(labels) : nullptr};
}

void ModelGlWindow::KeepPicture(const PictureKey& key) {
    pictureKey_ = key;
    const size_t held = picture_.capacity();
    picture_.resize(static_cast<size_t>(key.w > 0 ? key.w : 0) * (key.h > 0 ? key.h : 0) * 4);
    g_keptPictureBytes += static_cast<long long>(picture_.capacity() - held);
    if (picture_.empty()) return;
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, key.w, key.h, GL_RGBA, GL_UNSIGNED_BYTE, picture_.data());
    glGetFloatv(GL_CURRENT_COLOR, pictureColour_);
}

void ModelGlWindow::RestorePicture() {
    // The pixels go back unchanged: nothing of the fragment stages applies,
    // and the matrices, switches and colour the overlay draws under are
    // those the pane's draw left.
    glPushAttrib(GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_PIXEL_MODE_BIT);
    for (GLenum cap : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_FOG,
                       GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_DITHER})
        glDisable(cap);
    glPixelZoom(1, 1);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2f(-1, -1);  // the viewport's corner, which is the window's
    glDrawPixels(pictureKey_.w, pictureKey_.h, GL_RGBA, GL_UNSIGNED_BYTE, picture_.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    glColor4fv(pictureColour_);
}

void ModelGlWindow::DrawScene(scenes::ModelScene& scene, float dy, const TurnZoom& view) {
    scenes::DrawTurnedScene(sceneList_, scene, modelType_.load(), contextSerial_, dy, view.rotX,
                            view.rotY, view.zoom);
}

void ModelGlWindow::draw_overlay() {
    if (overlayOff_.load()) return;
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    gl_font(FL_HELVETICA_BOLD, static_cast<int>(13 * ScreenScale::Instance()->ScaleX()));
    glDisable(GL_DEPTH_TEST);
    // The overlay's colours are the colours shown, whatever the scene lit.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    if (!valid()) {
        valid(1);
        glLoadIdentity();
        glViewport(0, 0, w(), h());
    }
    const int type = modelType_.load();
    for (int line = 0; line < kModelRecords; ++line) {
        const ModelVariableRecord& r = db->records[db->lineTable[line]];
        if (!LinePlace(line, labelX_, labelY_)) continue;
        format_ = ShowsAlternateView(type) ? r.formatAlt : r.format;
        DrawMeasurement(line);
    }
    if (db->alert.f4Request.load() || db->alert.f5Request.load()) db->alert.lastSpoken.store(-1);
}

void ModelGlWindow::DrawMeasurement(int line) {
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    const std::string format = OverlayFormat(format_);
    gl_font(FL_HELVETICA_BOLD, ValueSize(line, format));
    if (firstDraw_) {
        SetColour(OverlayColour::Green);
        firstDraw_ = false;
        DrawGlText(FirstDrawText(format), labelX_, labelY_);
        glFlush();
        return;
    }
    const int v = db->lineTable[line];
    const ModelVariableRecord& r = db->records[v];
    const int type = modelType_.load();
    const int slot = type >= 0 && type < kSettingSlots ? type : 0;
    OverlayInput in;
    in.valueIndex = v;
    in.value = db->RecordValue(v);
    in.limits = {r.failLow, r.low, r.high, r.failHigh};
    in.discrete = r.discrete != 0;
    in.format = format;
    in.showIdentifier = db->settings.dataIndexesSchematic[slot].load() != 0;
    in.blinkData = db->settings.blinkData[slot].load() != 0;
    in.blinkFlag = db->BlinkFlag(v);
    OverlayLook look = EvaluateMeasurement(in);
    db->SetBlinkFlag(v, look.blinkFlag);
    if (look.violation) boxWidth_ = OverlayBoxReach(look.text, look.boxWidth, h());
    if (look.box) {
        const float u = OverlayUnit();
        SetColour(look.boxColour);
        glRectf(labelX_ - 0.1f * u, labelY_ - 0.1f * u, labelX_ + boxWidth_ * u,
                labelY_ + 0.5f * u);
    }
    SetColour(look.textColour);
    OverlaySpeechInput speech;
    speech.modelType = type;
    speech.speechOn = db->settings.speech[slot].load() != 0;
    speech.offPane = labelX_ <= kOffPane || labelY_ <= kOffPane;
    speech.spokenName = r.spokenName;
    speech.unit = r.unit;
    // The alert and F4 come before the text is drawn, F5 after it; they
    // touch no GL state, so one step serves.
    std::vector<LccAction> actions = OverlaySpeechStep(db->alert, speech, look, v);
    DrawGlText(look.text, labelX_, labelY_, look.box ? OnBox::Yes : OnBox::No);
    RunActions(actions);
    glFlush();
}

void ModelGlWindow::TakeLabellingFile() {
    labelPath_ = LabelFileOf(modelType_.load());
    static const std::shared_ptr<const HeldLabels> none = std::make_shared<const HeldLabels>();
    labelFile_ = labelPath_ ? HeldLabelsOf(labelPath_) : none;
}

const Outline& ModelGlWindow::PaneOutline() const {
    static const Outline none;
    return OutlineFileOf(modelType_.load()) ? labelFile_->outline : none;
}

void ModelGlWindow::FitLabelSizes() {
    const float sx = ScreenScale::Instance()->ScaleX();
    const LabelSizesKey key{labelFile_, labelPath_, w(), h(), sx};
    if (key == labelSizesKey_) return;
    labelSizesKey_ = key;
    labelSizes_.clear();
    table_ = TableLayout(TableOnPane(), GlMeasure());
    KeepValueShifts();
    const std::vector<LabelDraw> labels = ShownLabels();
    if (labels.empty()) return;
    double px = 1, py = 1;
    PixelsPerUnit(labels.front().x, labels.front().y, px, py);
    if (!(px > 0) || !(py > 0)) return;
    // What stands on the pane: the labels, and the measurements from the
    // left edge of their violation boxes.
    struct Place {
        float x, y;
    };
    std::vector<Place> places;
    for (const LabelDraw& l : labels) places.push_back({l.x, l.y});
    const float box = 0.1f * OverlayUnit();
    for (int line = 0; line < kModelRecords; ++line) {
        float x = 0, y = 0;
        if (LinePlace(line, x, y)) places.push_back({x - box, y});
    }
    // The outline's level lines, which a label stays under.
    const std::vector<OutlineSegment> levels = OutlineLines(ShownOutline(), true);
    // A label ends a blank before whatever stands next on its line (a
    // baseline less than half its size away), and its outlined ink keeps
    // clear of the outline's line above it, a title in a box of its own (a
    // line just under its baseline too) kClearRows clear; each style's
    // labels share the largest size at which all of them do. A style under
    // the readable floor takes the floor where each of its labels still
    // has that room there.
    struct Room {
        const LabelDraw* label;
        double room = 1e9, above = 1e9;
        int clear = 0;
    };
    // In the font now set.
    auto fits = [](const Room& r) {
        return GlTextWidth(r.label->text + ' ') <= r.room &&
               GlTextRise(r.label->text) + kOutlinePixels + r.clear < r.above;
    };
    std::vector<Room> rooms;
    for (const LabelDraw& l : labels) {
        if (!l.style) continue;
        Room r{&l};
        const int size = static_cast<int>(l.style->size * sx);
        for (const Place& p : places)
            if (p.x > l.x && 2 * std::fabs(p.y - l.y) * py < size)
                r.room = std::min(r.room, (p.x - l.x) * px);
        for (const auto& [a, b] : levels)
            if (std::min(a.x, b.x) <= l.x && std::max(a.x, b.x) > l.x) {
                if (a.y > l.y) r.above = std::min(r.above, (a.y - l.y) * py);
                if (a.y < l.y && (l.y - a.y) * py < size / 2.0) r.clear = kClearRows;
            }
        rooms.push_back(r);
        auto [at, added] = labelSizes_.try_emplace(l.style, size);
        at->second = LargestFittingSize(l.style->font, at->second, [&] { return fits(r); });
    }
    for (auto& [style, size] : labelSizes_) {
        const int floor = ReadableSize(style->font);
        if (size >= floor) continue;
        gl_font(style->font, floor);
        if (std::all_of(rooms.begin(), rooms.end(),
                        [&](const Room& r) { return r.label->style != style || fits(r); }))
            size = floor;
    }
}

bool ModelGlWindow::LinePlace(int line, float& x, float& y) const {
    const ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    if (!db || !MeasurementPlace(db->records[db->lineTable[line]], modelType_.load(), x, y))
        return false;
    table_.Place(line, x, y);
    return true;
}

void ModelGlWindow::KeepValueShifts() {
    valueShifts_.assign(kModelRecords, {});
    const ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    if (!db) return;
    const Projection p;
    for (int line = 0; line < kModelRecords; ++line) {
        float x = 0, y = 0;
        if (!MeasurementPlace(db->records[db->lineTable[line]], modelType_.load(), x, y)) continue;
        float shownX = x, shownY = y;
        table_.Place(line, shownX, shownY);
        GLdouble design[3], shown[3];
        p.Project(x, y, design);
        p.Project(shownX, shownY, shown);
        // The window's rows count down, GL's up.
        valueShifts_[line] = {static_cast<float>(shown[0] - design[0]),
                              static_cast<float>(design[1] - shown[1])};
    }
}

ShownShift ModelGlWindow::ValueShift(int line) const {
    return line >= 0 && static_cast<size_t>(line) < valueShifts_.size() ? valueShifts_[line]
                                                                        : ShownShift{};
}

std::vector<LabelDraw> ModelGlWindow::ShownLabels() const {
    std::vector<LabelDraw> shown = labelFile_->labels;
    for (LabelDraw& l : shown) {
        const float x = l.x;
        l.x = table_.X(x, l.y);
        l.y = table_.Y(x, l.y);
    }
    return shown;
}

std::vector<OutlinePoint> ModelGlWindow::ShownOutline() const {
    std::vector<OutlinePoint> shown = PaneOutline().LineVertices();
    for (OutlinePoint& p : shown) {
        const float x = p.x;
        p.x = table_.X(x, p.y);
        p.y = table_.Y(x, p.y);
    }
    return shown;
}

int ModelGlWindow::ValueSize(int line, const std::string& format) const {
    const int fitted = table_.ValueSize(line);
    return fitted > 0 ? fitted : OverlayTextSize(format, h(), ScreenScale::Instance()->ScaleX());
}

TableInput ModelGlWindow::TableOnPane() const {
    const int type = modelType_.load();
    TableInput in;
    in.labels = labelFile_->labels;
    in.outline = PaneOutline().LineVertices();
    in.givesWay = TableGivesWay(type, ScreenScale::Instance()->ScaleX());
    in.tankPanel = type == kExternalTankConsole;
    in.unit = OverlayUnit();
    in.unitPixels = OverlayUnitPixels(h());
    const ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    if (!db) return in;
    in.values.resize(kModelRecords);
    for (int line = 0; line < kModelRecords; ++line) {
        const ModelVariableRecord& r = db->records[db->lineTable[line]];
        TableValue& v = in.values[line];
        v.shown = MeasurementPlace(r, type, v.x, v.y);
        v.format = OverlayFormat(ShowsAlternateView(type) ? r.formatAlt : r.format);
        v.discrete = r.discrete != 0;
    }
    return in;
}

TableMeasure ModelGlWindow::GlMeasure() const {
    const int paneHeight = h();
    const float sx = ScreenScale::Instance()->ScaleX();
    TableMeasure m;
    m.width = [](int font, int size, std::string_view text) {
        gl_font(font, size);
        return GlTextWidth(text);
    };
    m.rise = [](int font, int size, std::string_view text) {
        gl_font(font, size);
        return GlTextRise(text);
    };
    m.readable = [](int font) { return ReadableSize(font); };
    m.valueSize = [=](const std::string& format) {
        return OverlayTextSize(format, paneHeight, sx);
    };
    m.pixels = [](float x, float y) {
        double px = 1, py = 1;
        PixelsPerUnit(x, y, px, py);
        return std::pair{px, py};
    };
    m.rightEdge = [](float x, float y) { return RightEdge(x, y); };
    return m;
}

void ModelGlWindow::DrawLabels() {
    TakeLabellingFile();
    FitLabelSizes();
    const OverThePicture over;
    for (const LabelDraw& l : ShownLabels()) {
        if (l.style) {
            gl_font(l.style->font, LabelSize(*l.style));
            glColor3f(l.style->r, l.style->g, l.style->b);
        }
        DrawGlText(l.text, l.x, l.y);
    }
}

int ModelGlWindow::LabelSize(const LabelStyle& style) const {
    auto fitted = labelSizes_.find(&style);
    return fitted != labelSizes_.end()
               ? fitted->second
               : static_cast<int>(style.size * ScreenScale::Instance()->ScaleX());
}

void ModelGlWindow::DrawOutline() {
    if (!OutlineFileOf(modelType_.load())) return;
    TakeLabellingFile();
    const OverThePicture over;
    glColor3f(5.0f, 5.0f, 5.0f);
    glBegin(GL_LINES);
    for (const OutlinePoint& p : ShownOutline()) glVertex3f(p.x, p.y, p.z);
    glEnd();
}

void ModelGlWindow::SpeakLccViolation(void*) {
    speech::Speak(2, "LCC Violation");
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    int s = db->alert.alertSubsystem.load();
    int period = s >= 0 && s < kSettingSlots ? db->settings.alertPeriod[s].load() : 10;
    Fl::repeat_timeout(period > 0 ? period : 10, SpeakLccViolation);
}

}  // namespace orven
