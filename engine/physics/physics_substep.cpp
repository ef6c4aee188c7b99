// How finely a step is divided for bodies with continuous collision detection, and the
// angular speed limit.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/internal/physics_world.h"

namespace engine {
namespace {

constexpr int kMaxSubsteps = 64;

struct Extent {
    float reach = 0;     ///< farthest shape point from the body's centre of mass
    float size = 1e30f;  ///< the smallest shape's thickness
};

Extent ExtentOf(const b2Body& body) {
    Extent e;
    const b2Vec2 c = body.GetLocalCenter();
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            const auto* circle = static_cast<const b2CircleShape*>(shape);
            e.reach = std::max(e.reach, (circle->m_p - c).Length() + circle->m_radius);
            e.size = std::min(e.size, 2 * circle->m_radius);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            float inner = 1e30f;
            for (int i = 0; i < polygon->m_count; ++i) {
                e.reach = std::max(e.reach, (polygon->m_vertices[i] - c).Length());
                inner = std::min(inner, b2Dot(polygon->m_normals[i],
                                              polygon->m_vertices[i] - polygon->m_centroid));
            }
            e.size = std::min(e.size, 2 * inner);
        }
    }
    return e;
}

}  // namespace

int PhysicsWorld::SubstepsFor(const Rigidbody& rb, float step) const {
    const b2Body* b = rb.body_;
    const bool pushed = rb.torque_ != 0 || rb.angularImpulse_ != 0 ||
                        rb.force_ != glm::vec2(0.0f) || rb.impulse_ != glm::vec2(0.0f);
    if (!b || !b->GetFixtureList() || (!b->IsAwake() && !pushed)) return 1;
    // The speeds this step will reach, with what is pending applied.
    b2MassData md;
    b->GetMassData(&md);
    const float centred = md.I - md.mass * b2Dot(md.center, md.center);
    float spin = b->GetAngularVelocity();
    if (centred > 0) spin += (rb.torque_ * step + rb.angularImpulse_) / centred;
    spin = std::abs(spin);
    if (rb.maxAngularVelocity > 0) spin = std::min(spin, rb.maxAngularVelocity);
    b2Vec2 v = b->GetLinearVelocity() + step * b->GetGravityScale() * world_->GetGravity();
    if (md.mass > 0) {
        const glm::vec2 dv = (rb.force_ * step + rb.impulse_) / md.mass;
        v += b2Vec2(dv.x, dv.y);
    }
    const Extent e = ExtentOf(*b);
    const float travel = (v.Length() + spin * e.reach) * step;
    // Box2D also clamps what a body may turn or move in one step: stay well inside both.
    const float n = std::max({travel / std::max(e.size, 1e-4f), spin * step / (0.4f * b2_pi),
                              v.Length() * step / (0.5f * b2_maxTranslation), 1.0f});
    return std::min(static_cast<int>(std::ceil(n)), kMaxSubsteps);
}

void PhysicsWorld::LimitAngularVelocity(Rigidbody& rb) {
    b2Body* b = rb.body_;
    const float w = b->GetAngularVelocity();
    if (std::abs(w) > rb.maxAngularVelocity)
        b->SetAngularVelocity(std::copysign(rb.maxAngularVelocity, w));
}

}  // namespace engine
