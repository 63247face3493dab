#include "c3dmatrix.h"

#include <QMatrix4x4>
#include <QRandomGenerator>
#include <QTest>

namespace {

using Rows = QVector<float>; // 16 values, row by row

Rows rowsOf(const C3dMatrix &m)
{
    return Rows(m.m, m.m + 16);
}

} // namespace

class TestC3dMatrix : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void exactRotations_data();
    void exactRotations();
    void minus180IsComputed();
    void productAndPointTransform();
    void rotationsCompose();
    void randomAgainstQMatrix4x4();
};

// A default vector is (1, 1, 1); a default matrix is the identity, stored
// row by row as given to the constructor.
void TestC3dMatrix::defaults()
{
    const C3dVector v;
    QCOMPARE(v.x, 1.0f);
    QCOMPARE(v.y, 1.0f);
    QCOMPARE(v.z, 1.0f);
    QCOMPARE(rowsOf(C3dMatrix()), (Rows{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    const C3dMatrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    QCOMPARE(m.m[4 * 1 + 2], 7.0f); // row 1, column 2
}

// The special angles give exact zeros and ones; every other angle, -180
// included, carries the rounding of sin and cos.
void TestC3dMatrix::exactRotations_data()
{
    QTest::addColumn<float>("ax");
    QTest::addColumn<float>("ay");
    QTest::addColumn<float>("az");
    QTest::addColumn<Rows>("expected");

    QTest::newRow("none") << 0.f << 0.f << 0.f
                          << Rows{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    QTest::newRow("x 90") << 90.f << 0.f << 0.f
                          << Rows{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    QTest::newRow("z 180") << 0.f << 0.f << 180.f
                           << Rows{-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    QTest::newRow("y -90") << 0.f << -90.f << 0.f
                           << Rows{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("y 270") << 0.f << 270.f << 0.f
                           << Rows{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    // Rx(90) Ry(90): row 0 (cy cz, -cy sz, sy), row 1 (sx sy cz + cx sz, ...).
    QTest::newRow("x 90 y 90") << 90.f << 90.f << 0.f
                               << Rows{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
}

void TestC3dMatrix::exactRotations()
{
    QFETCH(float, ax);
    QFETCH(float, ay);
    QFETCH(float, az);
    QFETCH(Rows, expected);
    C3dMatrix m;
    m.rotate(ax, ay, az);
    QCOMPARE(rowsOf(m), expected);
}

// -180 is not one of the special angles.
void TestC3dMatrix::minus180IsComputed()
{
    C3dMatrix m;
    m.rotate(-180.0f, 0.0f, 0.0f);
    QVERIFY(m.m[6] != 0.0f);
    QVERIFY(qAbs(m.m[6]) < 1e-6f);
}

// The product is the full 4 x 4 product; the point transform uses rows 0-2
// with the translation column and ignores row 3.
void TestC3dMatrix::productAndPointTransform()
{
    const C3dMatrix a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const C3dMatrix b(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 1, 0, 0, 1);
    QCOMPARE(rowsOf(a * b), (Rows{1, 2, 0, 17, 0, 1, 0, 6, 0, 0, 1, 7, 1, 0, 0, 1}));
    QCOMPARE(rowsOf(b * a), (Rows{1, 2, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 1, 2, 0, 1}));

    const C3dMatrix m(2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 9, 9, 9, 9);
    const C3dVector p = m * C3dVector(1.0f, 1.0f, 1.0f);
    QCOMPARE(p.x, 3.0f);
    QCOMPARE(p.y, 5.0f);
    QCOMPARE(p.z, 7.0f);
}

// Rotating a matrix that is not the identity multiplies on the right; the
// calls z, then y, then x give Rz * Ry * Rx, the inverse of Rx * Ry * Rz.
void TestC3dMatrix::rotationsCompose()
{
    C3dMatrix m(1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1);
    m.rotate(90.0f, 0.0f, 0.0f);
    QCOMPARE(rowsOf(m), (Rows{1, 0, 0, 10, 0, 0, -1, 20, 0, 1, 0, 30, 0, 0, 0, 1}));

    const float ax = 187.0f, ay = -35.0f, az = 12.5f;
    C3dMatrix forward;
    forward.rotate(ax, ay, az);
    C3dMatrix inverse;
    inverse.rotate(0.0f, 0.0f, -az);
    inverse.rotate(0.0f, -ay, 0.0f);
    inverse.rotate(-ax, 0.0f, 0.0f);
    const C3dMatrix identity = forward * inverse;
    for (int k = 0; k < 16; ++k)
        QVERIFY2(qAbs(identity.m[k] - (k % 5 == 0 ? 1.0f : 0.0f)) < 1e-5f,
                 qPrintable(QString::number(k)));
}

// Random angles and matrices agree with QMatrix4x4 (same row-major layout,
// same axis conventions) to float precision.
void TestC3dMatrix::randomAgainstQMatrix4x4()
{
    QRandomGenerator random(20240611);
    auto value = [&random](double range) {
        return float(random.generateDouble() * 2 * range - range);
    };
    for (int round = 0; round < 200; ++round) {
        float start[16];
        for (float &v : start)
            v = value(3.0);
        const float ax = value(400.0), ay = value(400.0), az = value(400.0);
        C3dMatrix ours(start[0], start[1], start[2], start[3], start[4], start[5], start[6],
                       start[7], start[8], start[9], start[10], start[11], start[12], start[13],
                       start[14], start[15]);
        ours.rotate(ax, ay, az);
        QMatrix4x4 theirs(start);
        theirs.rotate(ax, 1, 0, 0);
        theirs.rotate(ay, 0, 1, 0);
        theirs.rotate(az, 0, 0, 1);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                QVERIFY(qAbs(ours.m[4 * r + c] - theirs(r, c)) < 1e-4f);

        const C3dVector p(value(100.0), value(100.0), value(100.0));
        const C3dVector q = ours * p;
        QMatrix4x4 affine = theirs;
        affine.setRow(3, QVector4D(0, 0, 0, 1));
        const QVector3D expected = affine.map(QVector3D(p.x, p.y, p.z));
        QVERIFY(qAbs(q.x - expected.x()) < 1e-3f);
        QVERIFY(qAbs(q.y - expected.y()) < 1e-3f);
        QVERIFY(qAbs(q.z - expected.z()) < 1e-3f);
    }
}

QTEST_GUILESS_MAIN(TestC3dMatrix)
#include "tst_c3dmatrix.moc"
