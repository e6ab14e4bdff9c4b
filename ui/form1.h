#pragma once

// The program's one window: a schematic of a car facing a wall with the
// height, distance and reach fields placed in it, the method options, the
// calculate button, the three result rows and an information block. Every
// control sits at the fixed place that ui/form1_layout.h gives in twips; the
// window scales twips to pixels so that each caption stands on one line in the
// desktop's font, and scales anew when that font changes.

#include <QWidget>

#include <memory>

class Announcer;
class CaptionLabel;
class KeyProbe;
class NumberField;
class OptionGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ResultLabel;
class StatusLine;
struct ControlRow;

class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Pixels per twip of the layout: 1/15 at the design font, more at larger fonts.
    double pixelsPerTwip() const { return scale; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onCommand1Clicked();
    void onOption2Toggled(bool checked);
    // Warns with a message box when a typed character is not a digit 0-9; the
    // character still takes effect once the box is closed. The code is the
    // character's UTF-16 unit as a signed 16-bit value.
    void checkDigitKey(qint16 code);

    struct Placed {
        QWidget *control;
        const ControlRow *row;
    };

    template <typename T> T *place(const ControlRow &row, QWidget *parent = nullptr);
    void fitToFont();
    void fitHiddenTexts();
    static bool showsHiddenText(const ControlRow &row);
    void showCarPicture();
    void setIcons();
    int px(int twips) const;
    QRect pixelBox(const ControlRow &row) const;   // the row's box at the window's scale
    QWidget *control(const ControlRow &row) const; // the control placed from that row

    QList<Placed> placed; // every control with its row, in the rows' order

    QLabel *Picture1;
    CaptionLabel *Label2;
    NumberField *Text2;
    CaptionLabel *Label9;
    OptionGroup *methods; // Option1 and Option2, one group to screen readers
    QRadioButton *Option1;
    QRadioButton *Option2;
    CaptionLabel *Label19;
    NumberField *Text3;
    CaptionLabel *Label15;
    StatusLine *Label11;
    QPushButton *Command1;
    CaptionLabel *Label1;
    NumberField *Text1;
    CaptionLabel *Label7;
    CaptionLabel *Label4;
    ResultLabel *Label6;
    CaptionLabel *Label10;
    CaptionLabel *Label3;
    ResultLabel *Label5;
    CaptionLabel *Label8;
    CaptionLabel *Label16;
    ResultLabel *Label17;
    CaptionLabel *Label18;
    CaptionLabel *Label12;
    CaptionLabel *Label13;
    CaptionLabel *Label14;

    Announcer *announcer;               // what a press gave, for screen readers
    std::unique_ptr<KeyProbe> keyProbe; // tells what a key would type
    double scale = 1.0 / 15;
    qreal carRatio = 0;               // the device pixel ratio the car was last drawn for
    bool painted = false;             // the window has been painted once
    bool hiddenTextsMeasured = false; // the texts not shown at start count for the scale
};

// Loads Qt's own Simplified Chinese texts (the buttons of message boxes, the
// fields' context menus), whatever the locale, since the window speaks Chinese
// only. Without the translation file Qt's texts stay English.
void installChineseQtTexts();
