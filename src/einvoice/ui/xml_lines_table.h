#pragma once
// The tables of lines of the viewer's page, each drawn into the page as one object of its text: the
// text view lays out the rest of the page as usual, while a table of a thousand lines, which the view
// would take seconds to lay out as HTML, costs only the measuring of its cells when the page's width
// changes, and each painting draws only the rows on screen. The tables look as the page's stylesheet
// draws its other tables (the same colours, borders, paddings and fonts).
#include <QFont>
#include <QObject>
#include <QString>
#include <QTextObjectInterface>

#include <vector>

#include "einvoice/xml_view.h"

class QTextDocument;

namespace einvoice {

class XmlLinesTables : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit XmlLinesTables(QObject* parent = nullptr);

    // Puts each table where its placeholder stands in `doc` (the page set from `shownBytes`) and
    // draws them from then on.
    void Install(QTextDocument* doc, const std::vector<XmlViewTable>& tables);
    // The page as text: the view's text with each table's rows in place of its object, a row per line
    // and its cells separated by tabs.
    QString PageText(const QTextDocument* doc) const;
    // The rows drawn by the last painting (the rows on screen).
    int LastRowsDrawn() const { return m_lastRowsDrawn; }

    QSizeF intrinsicSize(QTextDocument* doc, int positionInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int positionInDocument,
                    const QTextFormat& format) override;

private:
    struct Cell {
        QString text;
        bool number = false;
        int column = 0;
        int span = 1;
        qreal widest = 0;  // the widest of its lines, unwrapped
        qreal word = 0;    // its longest word, below which it cannot wrap
    };
    struct Row {
        bool header = false;
        bool extra = false;
        std::vector<Cell> cells;
    };
    struct Table {
        std::vector<Row> rows;
        int columns = 0;
        QFont measuredWith;      // the font the cells were measured with
        bool measured = false;
        qreal laidOutFor = -1;   // the width the columns and rows were worked out for
        std::vector<qreal> left;  // each column's left edge, and the table's right edge last
        std::vector<qreal> top;   // each row's top edge, and the table's bottom edge last
    };

    static int TableOf(const QTextFormat& format);
    void Measure(Table& table, const QFont& font) const;
    void LayOut(Table& table, const QFont& font, qreal width) const;
    qreal AvailableWidth(const QTextDocument* doc) const;

    std::vector<Table> m_tables;
    int m_lastRowsDrawn = 0;
};

}  // namespace einvoice
