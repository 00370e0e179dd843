/*
 * Holds one QIF category as plain stored values: name, description, type, budget, tax flag, tax
 * schedule and row. They are read and written through getter and setter pairs with no checks or
 * side effects, so a getter returns exactly what its setter last stored.
 */
#pragma once

#include <QString>

// ---------------------------------------------------------------------------
// TParsedCategory: one QIF category.
// ---------------------------------------------------------------------------
class TParsedCategory
{
public:
    // The category type starts as "E" instead of empty. Every other field starts empty, false or
    // zero until its setter is called.
    TParsedCategory() : FCategoryType(QStringLiteral("E")) {}

    int Row() const { return FRow; }
    void SetRow(int value) { FRow = value; }
    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    const QString &Description() const { return FDescription; }
    void SetDescription(const QString &value) { FDescription = value; }
    const QString &CategoryType() const { return FCategoryType; }
    void SetCategoryType(const QString &value) { FCategoryType = value; }
    double Budget() const { return FBudget; }
    void SetBudget(double value) { FBudget = value; }
    bool Tax() const { return FTax; }
    void SetTax(bool value) { FTax = value; }
    const QString &TaxSchedule() const { return FTaxSchedue; }
    void SetTaxSchedule(const QString &value) { FTaxSchedue = value; }

private:
    QString FName;
    QString FDescription;
    QString FCategoryType;
    bool FTax = false;
    double FBudget = 0;
    QString FTaxSchedule;
    QString FTaxSchedue;
    int FRow = 0;
};
