#pragma once

#include <QString>
#include <QStringList>

// What went wrong, by number. The hundreds say where: 1xx an input, 2xx a formula, 3xx data and
// files, 4xx the detailed calculation, 5xx the online services, 6xx the network design, 7xx fitting
// a formula to a table. A number never changes meaning once released: scripts read it from the
// command line's JSON answer.
enum class ErrorCode : int {
    // A text that has no number of its own yet; its one argument is the whole message.
    Message = 0,

    // Inputs: the field is the label as the window shows it, brackets included ("[重现期P]").
    InvalidInput = 101,        // a field's text is no usable number
    InputOutOfRange = 102,     // a number outside its field's range: what the field accepts
    NotANumber = 103,          // a text read as a number is none: the text
    NotAnInteger = 104,        // a text read as a whole number is none: the text
    ReturnPeriodRefused = 110, // a city's rule refuses the return period: province, city, periods
    ResultOutOfRange = 120,    // a result overflowed the arithmetic
    // The network window's tables: the table, the row, the column's header.
    NetworkCellOutOfRange = 130,       // the table, the row, the header, the text, what it accepts
    NetworkCellControlCharacter = 131, // the table, the row, the header, the character's code
    // A number option of the command line: the option, its text, what it accepts.
    OptionOutOfRange = 132,
    // A design storm's inputs: numbers as the user typed them.
    StormPeakOutOfRange = 140,         // r
    StormDurationNotPositive = 141,    // T
    StormStepNotPositive = 142,        // Δt
    StormStepNotDivisor = 143,         // Δt, T
    StormTooManySteps = 144,           // T, Δt, the steps they make, the most a storm may have
    StormReturnPeriodOutOfRange = 146, // P as typed, what the storm accepts
    StormDurationTooShort = 147,       // T as typed, below kShortestStormDuration_min
    StormStepTooShort = 148,           // Δt as typed, below kShortestStormStep_min
    // A number option of the command line that is no positive number: the option, its text.
    OptionNotPositive = 165,

    // Formulas
    FormulaInvalidOperation = 201, // e.g. the logarithm of a negative number
    FormulaDivisionByZero = 202,
    FormulaOverflow = 203,
    FormulaUnbalanced = 204,        // operators, operands and parentheses do not pair up
    FormulaUnrecognised = 205,      // an operand that is no number
    FormulaEmpty = 206,             // an empty expression
    FormulaFault = 209,             // any other failure of the evaluation: its own text
    FormulaCannotCalculate = 210,   // the formula's name (quoted), its text, the evaluator's reason
    FormulaParameterEmpty = 211,    // the formula's name (quoted), its text, the empty parameter
    IntensityNotPositive = 212,     // the intensity as computed
    InterpolationNeedsTwo = 213,    // interpolation between formulas with fewer than two
    IntensityNoUnit = 214,          // the formula names no unit of intensity
    StormOutsideFormulaRange = 215, // a design storm beyond the formula's range: the notice line
    // A formula picked by its number for a network or a storm (notices, told and gone on).
    FormulaPickSetAside = 220,            // province, city, the item picked: chosen by P and t
    MainFormulaFirstWithoutGeneral = 221, // province, city: 总公式优先 has nothing to keep
    FormulaNumberBeyondList = 222,        // the number, province, city, the formulas listed
    FormulaNumberBeyondMainList = 223,    // the same under 总公式优先, and the items listed
    // No formula of the city gives an intensity.
    NoFormulaForPeriodAndDuration = 224, // P, t: none of the city's formulas covers them
    NoFormulaPicked = 225,               // the city's choice found none
    // FormulaPickSetAside as the storm command words it, naming its own option.
    FormulaPickSetAsideInStorm = 226, // province, city, the item picked

    // Data and files
    PipeFileUnreadable = 302,  // the custom pipe file cannot be read: the file and the reason
    PipeDefinitionFault = 303, // a material's definition cannot size a pipe: where and what
    // The database engine's failures; the one argument is the engine's own (English) text.
    DatabaseNotADatabase = 310,
    DatabaseCorrupt = 311,
    DatabaseCannotOpen = 312,
    DatabaseBusy = 313,
    DatabaseReadOnly = 314,
    DatabaseDiskFull = 315,
    DatabaseIoFault = 316,
    DatabaseNoMemory = 317,
    DatabaseAccessDenied = 318,
    DatabaseFault = 319, // any other failure of the engine
    DatabaseNotConnected = 320,
    DatabaseColumnMissing = 321, // the column's name
    TableIntensityNoUnit = 322,  // a tabulated intensity names no unit
    NetworkFileUnreadable = 330, // the network file, the reason
    NetworkFileFault = 331,      // where in the file (the field), what is wrong
    NetworkFileUnwritable = 332, // the network file, the reason
    // The imported tables of a network: the place is the file's name, and for a workbook the
    // sheet's; the field is the column's header as written.
    NetworkTableUnreadable = 333,        // the place, the reason
    NetworkTableColumnMissing = 334,     // the place, the column, the headers it may have
    NetworkTableColumnTwice = 335,       // the place, the header's row, the two headers
    NetworkTableNotANumber = 336,        // the place, the row, the header, the cell's text
    NetworkTableCellEmpty = 337,         // the place, the row, the header
    NetworkTableOutfallMarker = 338,     // the place, the row, the header, the cell's text
    NetworkTableCellOutsideHeader = 339, // the place, the row, the column's letters, the text
    ProfileDrawingUnwritable = 340,      // a profile drawing's file, the reason
    SwmmFileUnwritable = 341,            // the SWMM input file, the reason
    // An output file of the command line, refused before anything is written: the field is the
    // option; what the file is (" SWMM 输入文件"), the path, the option and, for a folder, the
    // folder.
    OutputFolderMissing = 342,
    OutputFolderUnwritable = 343,
    OutputNotAFile = 344,     // the path is a folder, a device or a pipe
    WorkbookUnwritable = 345, // an xlsx workbook, the reason
    // An output file that is also an input or another output of the command: what the file is,
    // the path, the option, and what the file also is (" --xlsx 写出的文件", "读入的管网文件").
    OutputSameAsOther = 346,
    // Formulas as tables. A fault of the file stops the import; a fault of a row leaves that row
    // out of it, with its reason shown in the preview.
    FormulaTableUnreadable = 350,        // the place, the reason
    FormulaTableColumnMissing = 351,     // the place, the column, the headers it may have
    FormulaTableColumnTwice = 352,       // the place, the header's row, the two headers
    FormulaTableCellOutsideHeader = 353, // the place, the row, the column's letters, the text
    FormulaTableUnwritable = 354,        // the file, the reason
    FormulaTableNoRows = 355,            // the place
    FormulaRowCellEmpty = 356,           // the place, the row, the header
    FormulaRowCellInvalid = 357,         // the place, the row, the header, the text, the rule
    FormulaRowUnitMissing = 358,         // the place, the row
    FormulaRowNotEvaluable = 359,        // the place, the row, P, t, the reason
    FormulaRowDuplicateRow = 360,        // the place, the row, the earlier row
    FormulaRowDuplicateFormula = 361, // the place, the row, 数据库/自定义, the formula's id
    FormulaImportUnwritable = 362,    // the user formula file, the reason
    // More faults of a network file (where: the file and the field) and of its tables.
    NetworkFileNumberOutOfRange = 370,  // where, the value, what the field accepts
    NetworkFileNotAnInteger = 371,      // where, the value
    NetworkFileControlCharacter = 372,  // where, the character's code
    NetworkTableNumberOutOfRange = 373, // the place, the row, the header, the text, the range
    NetworkTableControlCharacter = 374, // the place, the row, the header, the character's code
    TableTooManyRows = 375,             // the place, the row, the limit
    TableTooManyColumns = 376,          // the place, the row, the column's letters, the limit
    TableTooManyCells = 377,            // the place, the row, the limit

    // The user formula file changed between the preview and the write: nothing is written.
    FormulaImportValueChanged = 363,    // the file, row, place, id, field, before and now
    FormulaImportFormulaRemoved = 364,  // the file, the row, the place, the id
    FormulaImportJudgedOtherwise = 365, // the file, the row's judgement now (its preview line)

    // The detailed calculation: the field is the segment's number.
    SegmentLengthNegative = 401, // the length
    SegmentAreaNegative = 402,   // the area
    SegmentAreaZero = 403,
    SegmentDitchFault = 404,
    SegmentVelocityZero = 405,
    // The grid holds results of other inputs than the window's: the inputs that changed.
    DetailResultsOutOfDate = 410,
    DetailCalculationFault = 415, // the calculation stopped: its reason
    SegmentMaterialUnknown = 416, // the material as written, the materials there are

    // The network design: the field is the pipe's or node's id where one is concerned.
    NetworkEmpty = 601,
    NetworkDuplicateId = 602,      // what (检查井/管段), the id
    NetworkNodeMissing = 603,      // the pipe, which end (起点/终点), the node's id
    NetworkGroundMissing = 604,    // the node
    NetworkRunoffOutOfRange = 605, // the pipe, ψ
    NetworkLengthNegative = 606,   // the pipe, the length
    NetworkLengthMissing = 607,    // the pipe
    NetworkAreaNegative = 608,     // the pipe, the area
    NetworkOutfallHasOutlet = 609, // the outfall, the pipes leaving it
    NetworkTwoOutlets = 610,       // the manhole, the pipes leaving it
    NetworkLoop = 611,             // the pipes of the loop
    NetworkNoOutfall = 612,        // the pipes that reach no outfall
    NetworkDitchMaterial = 613,    // the pipe, the ditch kind: its section is incomplete
    NetworkRoughnessMissing = 614, // the pipe, the material: it has no Manning's n
    // The profile of a path: the field is the node, the pipe or the drawing's setting.
    NetworkProfileNodeMissing = 620, // the node's id
    NetworkProfileNoOutlet = 621,    // what the node is (检查井/出水口), its id
    NetworkProfileNotDesigned = 622, // the pipe
    ProfileSettingInvalid = 623,     // the setting, its value, what it should be
    // A number of the network outside its range: what it is (管段 P1 的汇水面积), its value, what
    // it accepts.
    NetworkNumberOutOfRange = 630,
    NetworkCalculationFault = 631, // the calculation stopped: its reason
    // A drawing beyond the paper any plotter takes; the field is the node whose level or path
    // makes it so.
    ProfileLevelsTooFar = 650, // the upper level, the lower level (each named), the paper's
                               // height (m), its limit (m), the vertical scale
    ProfileTooLong = 651,      // the first and last node, the path's length (m), the horizontal
                               // scale, the paper's length (m), its limit (m)
    ProfileTooManyPipes = 652, // the first node, the path's pipes, the limit
    ProfileTextTooLong = 653,  // 长/高, the paper's length or height (m), its limit (m), the
                               // longest text across or upright

    // Fitting a formula to a table of intensities: a cell is named by its row number and column
    // letters as the user sees the table.
    FitTooFewDurations = 701,  // the durations there are, the least the fit needs
    FitTooFewPeriods = 702,    // the return periods there are, the least the fit needs
    FitCellEmpty = 703,        // the row, the column, the duration, the return period
    FitCellNotPositive = 704,  // the row, the column, the duration, the return period, the value
    FitCellNotANumber = 705,   // the row, the column, the cell's text
    FitDurationTwice = 706,    // the duration, the first row, the second row
    FitPeriodTwice = 707,      // the return period, the first column, the second column
    FitLabelNotPositive = 708, // the row, the column, 历时/重现期, the value
    FitNotConverged = 709,     // which formula (总公式, P=5 年), why
    FitUnitUnknown = 710,      // the unit's text
    FitSheetMissing = 711,     // the workbook, the sheet asked for, the sheets it has
    FitUnitMissing = 712,      // the table names no unit and none was given
    // which formula (总公式, P=5 年), the parameter, its value, the range formulas have
    FitParameterImplausible = 720,
    // A notice, not a refusal: the unit the table was read in, the return period, the fitted
    // intensity at 5 min in mm/min, the range of real formulas' in mm/min (from, to)
    FitUnitImplausible = 721,
    FitTableUnreadable = 722, // the table's file (or sheet), the reason
};

// Every number of the catalogue, in order: for the tests that read the whole table.
extern const ErrorCode AllErrorCodes[];
extern const int AllErrorCodeCount;

// An error: its number, the field or column it concerns (empty if none) and the values its text
// is filled with. Text() is the Chinese text a user sees; every text is written once, in the
// catalogue of error.cpp.
struct Error {
    ErrorCode code = ErrorCode::Message;
    QString field;
    QStringList args;

    // An error whose whole text is given.
    static Error Message(const QString& text) {
        return Error{ErrorCode::Message, QString(), {text}};
    }
    // An error with its number, the field it concerns and the values of its text.
    static Error Of(ErrorCode code, const QString& field = QString(), QStringList args = {}) {
        return Error{code, field, std::move(args)};
    }

    QString Text() const;
    // The text as a message box or balloon shows it, after "出错：".
    QString Shown() const;
    bool operator==(const Error&) const = default;
};

// A JSON reader's reason (a QJsonParseError::ParseError), the same text on every machine: Qt's own
// is English unless its translations are loaded.
QString JsonParseErrorText(int parseError);

// The number as the command line prints it in JSON: 0 for a text without a number.
inline int CodeNumber(ErrorCode code) {
    return int(code);
}
