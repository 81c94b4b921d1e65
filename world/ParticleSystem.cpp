/*
 * Builds nine particle pools, fills emitters from fixed presets and drives the pools through
 * update and draw. A preset configures an emitter, hands it to a pool and returns the pool number
 * with the emitter's serial; later calls look that pair up again, so a finished emitter yields
 * null instead of a stale pointer. Draw saves the world-view matrix that the next Update turns
 * into camera axes, so particles are oriented by the last drawn view. Pool numbers run from 1 to 9
 * and index m_pools at number minus 1.
 */
#include "world/ParticleSystem.h"

#include "engine/render/Render.h"

namespace {

// The single-precision intervals the presets use.
constexpr float kTrailInterval = 0.022222223f;    // 1/45
constexpr float kWeatherInterval = 0.0033333334f; // 1/300
constexpr float kMeteorInterval = 0.06666667f;    // 1/15
constexpr float kSwirlSpeed = 0.0061359233f;      // 2 pi / 1024

// Indexed by pool number minus 1, so the order must match the pools built in the constructor.
constexpr const char16_t* kTextures[cParticleSystem::kPools] = {
    u"part01", u"part00", u"part02", u"part03", u"part04", u"part07", u"part05", u"part06", u"part06"};

// Pools of each pass, in drawing order.
constexpr int kAlphaPools[] = {1, 4, 8, 7, 9};
constexpr int kAdditivePools[] = {3, 5, 6};
constexpr int kTrailPools[] = {2};

constexpr VertexFormat kVertex2DFormat{true, false, true, 2};

std::unique_ptr<ParticleEmitter> Emitter(float interval) {
    auto e = std::make_unique<ParticleEmitter>();
    e->interval = interval;
    return e;
}

// Life and size ranges (seconds, half-sides) and the size growth per second.
void SetLifeAndSize(ParticleEmitter& e, float life0, float life1, float size0, float size1, float growth) {
    e.lifeMin = life0;
    e.lifeMax = life1;
    e.sizeMin = size0;
    e.sizeMax = size1;
    e.growth = growth;
}

void SetRange(ParticleVec3& lo, ParticleVec3& hi, float x0, float x1, float y0, float y1, float z0,
              float z1) {
    lo = {x0, y0, z0};
    hi = {x1, y1, z1};
}

// Spread and starting size scale with s, growth does not: s = 40 gives a spread of 20 and
// half-sides from 5 to 10, growing by 8 per second.
std::unique_ptr<ParticleEmitter> Puff(float s, float interval) {
    auto e = Emitter(interval);
    e->spread = s * 0.5f;
    SetLifeAndSize(*e, 1.0f, 3.0f, s * 0.125f, s * 0.25f, 8.0f);
    SetRange(e->velocityMin, e->velocityMax, -1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 0.0f);
    // The ramp has alpha 0 at both ends and full alpha in the middle, so a puff fades in and out
    // again. With lifeFade at 1 these colours would be ignored.
    e->lifeFade = 0;
    e->colourStart = 0x00FFFFFF;
    e->colourMiddle = 0xFFFFFFFF;
    e->colourEnd = 0x00FFFFFF;
    return e;
}

// Rain and snow fall over the whole design space.
std::unique_ptr<ParticleEmitter> Weather() {
    // At 300 particles per second living at most 2 seconds, one emitter keeps up to about 600
    // alive.
    auto e = Emitter(kWeatherInterval);
    e->position = {512.0f, 384.0f, 0.0f};
    e->spread = 768.0f;
    e->lifeMin = 1.5f;
    e->lifeMax = 2.0f;
    return e;
}

} // namespace

// Pools hold a reference to their generator. Both generators are declared before m_pools, so they
// are built first and destroyed last. Only pool 3 draws from m_swirlRandom, so swirls do not shift
// the random sequence of the other pools.
cParticleSystem::cParticleSystem() {
    m_pools[0] = std::make_unique<cParticlePool>(400, m_random);
    m_pools[1] = std::make_unique<cParticlePool>(1000, m_random);
    m_pools[2] = std::make_unique<cSwirlParticlePool>(m_swirlRandom);
    m_pools[3] = std::make_unique<cSheetParticlePool>(m_random);
    m_pools[4] = std::make_unique<cStreakParticlePool>(m_random);
    m_pools[5] = std::make_unique<cParticlePool>(1000, m_random);
    m_pools[6] = std::make_unique<cParticlePool>(1000, m_random);
    m_pools[7] = std::make_unique<cSheetParticlePool>(m_random);
    m_pools[8] = std::make_unique<cSheetParticlePool>(m_random);
}

cParticleSystem::~cParticleSystem() = default;

void cParticleSystem::BindTextures() {
    for (int i = 0; i < kPools; ++i)
        m_pools[static_cast<size_t>(i)]->texture = FindTexture(kTextures[i]);
    // The downcast is unchecked, so this list may name only pools built as cSheetParticlePool.
    // Eight columns of 0.125 and four rows of 0.25 cover the whole texture.
    for (int pool : {4, 8, 9})
        static_cast<cSheetParticlePool&>(PointPool(pool)).SetLayout(8, 4, 0.125f, 0.25f);
}

void cParticleSystem::Update(float seconds) {
    // The first two columns of the view rotation are the camera's right and up directions. Until
    // the first Draw the matrix is all zero, and so are both axes.
    const ParticleVec3 right{m_saved._11, m_saved._21, m_saved._31};
    const ParticleVec3 up{m_saved._12, m_saved._22, m_saved._32};
    // Eight pools share m_random, so this order decides which pool gets which random numbers;
    // another order gives different particles.
    for (int pool : {1, 3, 2, 4, 5, 6, 7, 8, 9}) {
        cParticlePoolBase& p = *m_pools[static_cast<size_t>(pool - 1)];
        p.SetAxes(right, up);
        p.Update(seconds);
    }
}

void cParticleSystem::Draw(int pass) {
    cRender* render = GetRender();
    if (!render)
        return;
    // Saved before the pass is looked at, so even a pass that draws nothing sets the axes for the
    // next Update. With several passes in a frame the last one counts.
    m_saved = render->GetWorldViewMatrix();
    render->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    const int* first = nullptr;
    const int* last = nullptr;
    switch (pass) {
        case 2:
            first = std::begin(kAlphaPools);
            last = std::end(kAlphaPools);
            render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            break;
        case 3:
            first = std::begin(kAdditivePools);
            last = std::end(kAdditivePools);
            render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
            break;
        case 4:
            first = std::begin(kTrailPools);
            last = std::end(kTrailPools);
            render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
            break;
        default:
            return;
    }
    render->SetVertexFormat(kVertex2DFormat);
    for (const int* n = first; n != last; ++n) {
        const cParticlePoolBase& pool = GetPool(*n);
        const int built = pool.GetBuiltCount();
        // An empty pool is not drawn: the renderer would log every frame.
        if (built == 0)
            continue;
        // A pool without texture draws with whatever is bound.
        if (pool.texture)
            render->SetTexture(pool.texture->GetDeviceTexture());
        render->DrawPrimitives(built * 2, built * 6, pool.GetVertices(), nullptr);
    }
    render->SetTexture(nullptr);
    render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

void cParticleSystem::Clear() {
    for (auto& pool : m_pools)
        pool->Clear();
}

// Must not be called with 3: the swirl pool is no cParticlePool, and the cast would not notice.
// The sheet and streak pools derive from it, so the other numbers are valid.
cParticlePool& cParticleSystem::PointPool(int number) const {
    return static_cast<cParticlePool&>(*m_pools[static_cast<size_t>(number - 1)]);
}

ParticleEmitterRef cParticleSystem::Append(int pool, std::unique_ptr<ParticleEmitter> emitter) {
    const ParticleEmitter* e = PointPool(pool).Add(std::move(emitter));
    return {pool, e->serial};
}

EmitterBase* cParticleSystem::Resolve(const ParticleEmitterRef& ref) const {
    // A default reference has pool 0, which would index before the array.
    if (ref.pool < 1 || ref.pool > kPools)
        return nullptr;
    return m_pools[static_cast<size_t>(ref.pool - 1)]->FindEmitter(ref.serial);
}

// Pool 3 holds SwirlEmitter objects, so the number is tested before casting.
ParticleEmitter* cParticleSystem::GetEmitter(const ParticleEmitterRef& ref) const {
    return ref.pool == 3 ? nullptr : static_cast<ParticleEmitter*>(Resolve(ref));
}

SwirlEmitter* cParticleSystem::GetSwirl(const ParticleEmitterRef& ref) const {
    return ref.pool == 3 ? static_cast<SwirlEmitter*>(Resolve(ref)) : nullptr;
}

bool cParticleSystem::MoveEmitter(const ParticleEmitterRef& ref, const vec2& p) {
    if (SwirlEmitter* s = GetSwirl(ref)) {
        s->centre.x = p.x;
        s->centre.y = p.y;
        return true;
    }
    if (ParticleEmitter* e = GetEmitter(ref)) {
        e->position.x = p.x;
        e->position.y = p.y;
        return true;
    }
    return false;
}

bool cParticleSystem::StopEmitter(const ParticleEmitterRef& ref) {
    EmitterBase* e = Resolve(ref);
    if (!e)
        return false;
    // This only marks the emitter; its pool removes it during an update. A swirl also carries
    // kEmitterKeep and stays until its rays have died.
    e->flags |= kEmitterFinished;
    return true;
}

ParticleEmitterRef cParticleSystem::AddPuff(float size) {
    return Append(1, Puff(size, 0.25f));
}

ParticleEmitterRef cParticleSystem::AddDensePuff(float size) {
    return Append(1, Puff(size, 0.05f));
}

ParticleEmitterRef cParticleSystem::AddTrail() {
    auto e = Emitter(kTrailInterval);
    e->spread = 6.0f;
    // Shrinking does not pass zero: the smallest start size, 1, loses 0.2 x 5 = 1 over the longest
    // life.
    SetLifeAndSize(*e, 3.0f, 5.0f, 1.0f, 4.0f, -0.2f);
    SetRange(e->velocityMin, e->velocityMax, -5.0f, 5.0f, -5.0f, 5.0f, -5.0f, 5.0f);
    e->acceleration = {0.0f, -7.0f, 0.0f};
    return Append(2, std::move(e));
}

ParticleEmitterRef cParticleSystem::AddSwirl(float radius, const vec2& centre) {
    auto e = std::make_unique<SwirlEmitter>();
    // Swirl particles point back to their emitter, so it is kept until they are gone.
    e->flags = kEmitterKeep;
    e->interval = 0.33333334f;
    e->centre = {centre.x, centre.y, 0.0f};
    e->radius = radius;
    e->size = 15.0f;
    e->growth = 2.0f;
    e->speedMin = -kSwirlSpeed;
    e->speedMax = kSwirlSpeed;
    e->lifeMin = 3.5f;
    e->lifeMax = 5.5f;
    const SwirlEmitter* added = static_cast<cSwirlParticlePool&>(*m_pools[2]).Add(std::move(e));
    return {3, added->serial};
}

ParticleEmitterRef cParticleSystem::AddFire(const vec2& p) {
    auto e = Emitter(0.1f);
    e->position = {p.x, p.y, 0.0f};
    e->spread = 5.0f;
    // 1.28 seconds is one run through the sheet: 8 x 4 = 32 cells at 25 cells per second.
    SetLifeAndSize(*e, 1.28f, 1.28f, 8.0f, 12.0f, 2.0f);
    SetRange(e->velocityMin, e->velocityMax, -20.0f, 20.0f, 30.0f, 60.0f, 0.0f, 0.0f);
    return Append(4, std::move(e));
}

ParticleEmitterRef cParticleSystem::AddRain() {
    auto e = Weather();
    e->length = 60.0f;
    SetRange(e->velocityMin, e->velocityMax, -100.0f, -110.0f, -300.0f, -360.0f, 0.0f, 0.0f);
    return Append(5, std::move(e));
}

ParticleEmitterRef cParticleSystem::AddSnow() {
    auto e = Weather();
    e->sizeMin = 3.0f;
    e->sizeMax = 5.0f;
    SetRange(e->velocityMin, e->velocityMax, -50.0f, 50.0f, -80.0f, -50.0f, 0.0f, 0.0f);
    return Append(6, std::move(e));
}

ParticleEmitterRef cParticleSystem::AddWaterDrops(const vec2& p) {
    auto e = Emitter(0.1f);
    e->position = {p.x, p.y, 0.0f};
    e->spread = 10.0f;
    SetLifeAndSize(*e, 2.0f, 4.0f, 5.0f, 5.0f, 1.0f);
    SetRange(e->velocityMin, e->velocityMax, -1.0f, 1.0f, -20.0f, -10.0f, 0.0f, 0.0f);
    return Append(7, std::move(e));
}

ParticleEmitterRef cParticleSystem::AddExplosion(const vec2& p) {
    auto e = Emitter(1.0f);
    e->flags = kEmitterOneShot;
    e->burstCount = 1;
    e->position = {p.x, p.y, 0.0f};
    SetLifeAndSize(*e, 1.28f, 1.28f, 18.0f, 32.0f, 0.0f);
    return Append(8, std::move(e));
}

ParticleEmitterRef cParticleSystem::AddMeteorTrail() {
    auto e = Emitter(kMeteorInterval);
    e->spread = 10.0f;
    SetLifeAndSize(*e, 1.28f, 1.28f, 25.0f, 35.0f, 2.0f);
    SetRange(e->velocityMin, e->velocityMax, -15.0f, 15.0f, -15.0f, 15.0f, 0.0f, 0.0f);
    // Carried but unused: the trail fades by life.
    e->colourStart = 0xFFFFC0C0;
    return Append(9, std::move(e));
}

ParticleEmitterRef cParticleSystem::EmitBurst(int count, float size, uint32_t colour, const vec2& p) {
    // A burst of nothing would never spawn and never finish.
    if (count < 1)
        return {};
    // The interval shrinks as count grows, so a burst takes about one second whatever its count:
    // 50 particles come 0.02 seconds apart.
    auto e = Emitter(1.0f / static_cast<float>(count));
    e->flags = kEmitterOneShot;
    e->burstCount = count;
    e->position = {p.x, p.y, 0.0f};
    e->spread = size;
    // As in AddTrail, the smallest size just reaches zero over the longest life: 2 - 0.5 x 4 = 0.
    SetLifeAndSize(*e, 2.0f, 4.0f, 2.0f, 8.0f, -0.5f);
    SetRange(e->velocityMin, e->velocityMax, -20.0f, 20.0f, -20.0f, 20.0f, -20.0f, 20.0f);
    e->acceleration = {0.0f, -15.0f, 0.0f};
    e->lifeFade = 0;
    e->colourStart = colour;
    e->colourMiddle = colour;
    // Pool 2 is drawn additively, where black adds nothing, so the ramp to black is the fade-out
    // and alpha can stay full.
    e->colourEnd = 0xFF000000;
    return Append(2, std::move(e));
}
