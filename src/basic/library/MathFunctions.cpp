// Math functions of the runtime library: exponentials, trigonometry, rounding to digits and
// the random number generator with its seed.

#include "basic/Convert.h"
#include "basic/Errors.h"
#include "basic/Vm.h"
#include "basic/library/LibraryArgs.h"
#include "basic/library/RuntimeLibrary.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace basic {

namespace {

using lib::given;

// The classic 24-bit linear congruential generator: the same seed gives the same sequence in
// every run, which scripts rely on for repeatable tests.
struct RandomState {
    uint32_t seed = 0x50000;

    float next() {
        seed = (seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
        return last();
    }
    float last() const { return float(seed) / 16777216.0f; }
    // Rnd with a negative number: the sequence that number always starts.
    void reseedFrom(float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        seed = (bits + (bits >> 24)) & 0xFFFFFFu;
    }
    // Randomize: mixes the number into the middle bits of the current seed.
    void randomize(double x) {
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        uint32_t high = uint32_t(bits >> 32);
        uint32_t mixed = ((high & 0xFFFF) ^ (high >> 16)) << 8;
        seed = (seed & 0xFF0000FFu) | (mixed & 0xFFFF00u);
        seed &= 0xFFFFFFu;
    }
};

// A Double result that must be finite.
Value mathResult(double d) {
    if (!std::isfinite(d))
        raise(err::Overflow);
    return Value::dbl(d);
}

using UnaryMath = double (*)(double);

// Half to even at `digits` decimals, decided on the decimal digits as written.
double roundTo(double x, int digits) {
    double scale = std::pow(10.0, digits);
    double y = x * scale;
    if (!std::isfinite(y))
        return x;
    // Repair binary noise such as 2.675 * 100 = 267.49999999999997.
    double nearest = std::round(y * 1e6) / 1e6;
    if (std::fabs(nearest - y) < 1e-9 * std::max(1.0, std::fabs(y)))
        y = nearest;
    return std::nearbyint(y) / scale; // ties go to the even neighbour
}

} // namespace

void registerMathFunctions(BuiltinRegistry& r) {
    auto unary = [&r](const char* name, UnaryMath f) {
        r.add(name, 1, 1, VType::Empty, [f](BasicVm&, Value* a, int) {
            if (a[0].t == VType::Null)
                return a[0];
            return mathResult(f(toDouble(a[0])));
        });
    };
    unary("Exp", [](double x) { return std::exp(x); });
    unary("Sin", [](double x) { return std::sin(x); });
    unary("Cos", [](double x) { return std::cos(x); });
    unary("Tan", [](double x) { return std::tan(x); });
    unary("Atn", [](double x) { return std::atan(x); });
    r.add("Log", 1, 1, VType::Empty, [](BasicVm&, Value* a, int) {
        if (a[0].t == VType::Null)
            return a[0];
        double x = toDouble(a[0]);
        if (!(x > 0))
            raise(err::InvalidCall);
        return Value::dbl(std::log(x));
    });

    r.add("Round", 1, 2, VType::Empty, [](BasicVm&, Value* a, int argc) {
        const Value& v = a[0];
        if (v.t == VType::Null)
            return v;
        int32_t digits = lib::longArg(a, argc, 1, 0);
        if (digits < 0)
            raise(err::InvalidCall);
        switch (v.t) {
        case VType::Empty:
            return Value::integer(0);
        case VType::Boolean:
        case VType::Integer:
        case VType::Long:
            return v.t == VType::Boolean ? Value::integer(v.i) : v;
        case VType::Currency: {
            if (digits >= 4)
                return v;
            int64_t unit = 1;
            for (int i = digits; i < 4; ++i)
                unit *= 10;
            int64_t q = v.c / unit, rem = v.c % unit;
            if (2 * std::llabs(rem) > unit || (2 * std::llabs(rem) == unit && (q & 1)))
                q += v.c < 0 ? -1 : 1;
            return Value::currency(q * unit);
        }
        case VType::Single:
            return Value::single(float(roundTo(v.f, std::min(digits, 22))));
        case VType::Date:
            return Value::date(roundTo(v.d, std::min(digits, 22)));
        default:
            return Value::dbl(roundTo(toDouble(v), std::min(digits, 22)));
        }
    });

    auto state = std::make_shared<RandomState>();
    r.add("Rnd", 0, 1, VType::Single, [state](BasicVm&, Value* a, int argc) {
        if (!given(a, argc, 0))
            return Value::single(state->next());
        float x = toSingle(a[0]);
        if (x == 0)
            return Value::single(state->last());
        if (x < 0)
            state->reseedFrom(x);
        return Value::single(state->next());
    });
    r.add("Randomize", 0, 1, VType::Empty, [state](BasicVm&, Value* a, int argc) {
        double x;
        if (given(a, argc, 0)) {
            x = toDouble(a[0]);
        } else {
            using namespace std::chrono;
            x = double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() %
                       86400000000LL) /
                1e6;
        }
        state->randomize(x);
        return Value();
    });
}

} // namespace basic
