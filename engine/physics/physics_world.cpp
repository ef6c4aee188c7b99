/*
 * Keeps a Box2D world in step with the engine's scene objects. Add and Remove mostly record
 * changes, leaving marks and holes in the slot lists, and each FixedStep settles them:
 * SyncStructure builds fixtures, changed transforms are pushed to the bodies, Box2D steps, moved
 * poses are pulled back and contact callbacks run last. SyncedPose holds the pose and version both
 * sides last agreed on, so untouched objects cost little. Pair links kept on the colliders let a
 * fixture be rebuilt without a false exit and enter.
 */
#include "engine/internal/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/internal/transform_writes.h"

namespace engine {
namespace {

constexpr float kPoseEpsilon = 1e-5f;  // below this, a pose read back from a transform is unchanged

b2Vec2 ToB2(glm::vec2 v) {
    return {v.x, v.y};
}

// Measures where the rotated x axis points in the xy plane: a quarter turn about z takes (1, 0, 0)
// to (0, 1, 0), and atan2(1, 0) gives pi/2.
float ZAngle(const glm::quat& q) {
    const glm::vec3 x = q * glm::vec3(1, 0, 0);
    return std::atan2(x.y, x.x);
}

// An angle difference brought into [-pi, pi].
float Wrap(float a) {
    // The remainder is taken to the nearest whole turn, so 3.5 becomes about -2.78, and angles
    // just either side of pi compare as close.
    return std::remainder(a, 2.0f * 3.14159265358979f);
}

// Column lengths of the world matrix include every parent's scale but lose the sign: a mirrored
// scale of -2 comes out as 2.
glm::vec2 LossyScale(const Transform& t) {
    const glm::mat4 m = t.LocalToWorld();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1]))};
}

// ChainVersion (transform_writes.h) for the objects from `object` up to `stop` (not included).
unsigned ChainVersionBelow(const SceneObject& object, const SceneObject* stop) {
    unsigned v = 0;
    // The + 1 makes an object at version 0 still count, so depth matters too. With versions 5 and
    // then 2 the result is 6 * kChainMix + 3; unsigned overflow just wraps.
    for (const SceneObject* o = &object; o && o != stop; o = o->Parent())
        v = v * kChainMix + o->GetTransform().Version() + 1;
    return v;
}

Collider* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}
// A pair of colliders in one order whichever side Box2D names first.
std::pair<Collider*, Collider*> Ordered(Collider* a, Collider* b) {
    // std::less orders unrelated pointers consistently, which a plain < does not promise. Keys of
    // pendingRetouch_ depend on it.
    return std::less<Collider*>{}(a, b) ? std::pair{a, b} : std::pair{b, a};
}
Rigidbody* RigidbodyOf(b2Body* b) {
    return reinterpret_cast<Rigidbody*>(b->GetUserData().pointer);
}

// The static bodies made in Attach carry no user data, so the null check makes them count as not
// kinematic.
bool IsKinematic(b2Body* b) {
    const Rigidbody* rb = RigidbodyOf(b);
    return rb && rb->isKinematic;
}

// Collects the receivers before calling any of them, because a callback may change the component
// lists being walked. Each one is checked again just before its call, as an earlier callback may
// have destroyed or disabled it.
template <class Fn>
void ForEachTarget(Collider& collider, Callback kind, Fn&& fn) {
    // The collider's own object, then its body's object when that is another one.
    std::vector<Ref<Component>> targets;
    auto collect = [&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (const auto& c : o.Components()) {
            if (c->IsActiveAndEnabled() && c->Calls(kind)) targets.emplace_back(c.get());
        }
    };
    collect(collider.GetObject());
    if (Rigidbody* rb = collider.AttachedRigidbody();
        rb && &rb->GetObject() != &collider.GetObject())
        collect(rb->GetObject());
    for (auto& ref : targets) {
        if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) fn(*c);
    }
}

}  // namespace

// Holds handles rather than pointers because callbacks for earlier events may destroy either
// collider. relativeVelocity is a's velocity minus b's; Dispatch turns it round for each side.
struct PhysicsWorld::ContactEvent {
    Ref<Collider> a, b;
    bool begin;
    bool trigger;
    glm::vec2 relativeVelocity;
};

// Box2D calls this inside Step: it only records (and turns off kinematic responses).
class PhysicsWorld::Listener : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld& owner) : owner_(owner) {}
    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }
    // Box2D enables a contact again at each update, so this has to be repeated in every PreSolve.
    // The contact still begins and ends, so kinematic bodies get their callbacks without being
    // pushed.
    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        if (IsKinematic(contact->GetFixtureA()->GetBody()) ||
            IsKinematic(contact->GetFixtureB()->GetBody()))
            contact->SetEnabled(false);
    }
    std::vector<ContactEvent> events;

private:
    void Record(b2Contact* contact, bool begin) {
        // Raised while our own code destroys fixtures or bodies: the EndContact calls that causes
        // are not real separations. It is a counter, so suppressed sections may nest.
        if (owner_.suppressEvents_ > 0) return;
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider* ca = ColliderOf(fa);
        Collider* cb = ColliderOf(fb);
        if (begin) {
            // A rebuilt shape that still touches: nothing happened.
            if (owner_.BeginPair(*ca, *cb, fa->IsSensor() || fb->IsSensor())) return;
        } else {
            owner_.EndPair(*ca, *cb);
        }
        const b2Vec2 va = fa->GetBody()->GetLinearVelocity(),
                     vb = fb->GetBody()->GetLinearVelocity();
        events.push_back({ColliderOf(fa),
                          ColliderOf(fb),
                          begin,
                          fa->IsSensor() || fb->IsSensor(),
                          {va.x - vb.x, va.y - vb.y}});
    }
    PhysicsWorld& owner_;
};

PhysicsWorld::PhysicsWorld(glm::vec2 gravity)
    : world_(std::make_unique<b2World>(ToB2(gravity))),
      listener_(std::make_unique<Listener>(*this)) {
    // Box2D keeps a bare pointer to the listener, so listener_ must live for as long as the world
    // can call it.
    world_->SetContactListener(listener_.get());
    // A step may be divided (continuous bodies): forces act over all of it, then clear.
    world_->SetAutoClearForces(false);
}

// Bodies, colliders and joints may outlive the world, so their pointers into it are cleared before
// it goes. Null entries are holes left by Remove that no sweep has closed yet.
PhysicsWorld::~PhysicsWorld() {
    for (auto& entry : colliders_) {
        if (entry) entry->collider->world_ = nullptr;
    }
    for (HingeJoint* joint : joints_) {
        joint->world_ = nullptr;
        joint->joint_ = nullptr;
        joint->pin_ = nullptr;
    }
    for (BodyRecord& r : bodies_) {
        if (!r.rb) continue;
        r.rb->world_ = nullptr;
        r.rb->body_ = nullptr;
        // A flag left set would make QueuePending in a later world return early, and the body's
        // forces would never be applied there.
        r.rb->pendingQueued_ = false;
    }
    ++suppressEvents_;
    world_.reset();
}

glm::vec2 PhysicsWorld::Gravity() const {
    const b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(glm::vec2 gravity) {
    world_->SetGravity(ToB2(gravity));
}

int PhysicsWorld::BodyCount() const {
    return world_->GetBodyCount();
}

// ---------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::Add(Rigidbody& rb) {
    // Order matters here: CreateBody writes the pose into bodies_[slot_], so the record must exist
    // first. The dirty mark makes the next SyncStructure ask every collider again which body it
    // belongs to.
    if (rb.world_) return;
    rb.world_ = this;
    rb.slot_ = bodies_.size();
    bodies_.push_back({&rb, {}});
    CreateBody(rb);
    structureDirty_ = true;
}

void PhysicsWorld::QueuePending(Rigidbody& rb) {
    // The flag keeps a body in the queue once however many forces it is given. Slots are queued
    // rather than pointers, and SweepHoles renumbers them.
    if (rb.world_ != this || rb.pendingQueued_) return;
    rb.pendingQueued_ = true;
    pending_.push_back(rb.slot_);
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    if (rb.world_ != this) return;
    if (auto it = attachedTo_.find(&rb); it != attachedTo_.end()) {
        // A copy, because Detach takes entries out of the list and erases the map entry with the
        // last one. The detached colliders have no fixture, so the next SyncStructure builds them
        // again, as static ones if no other body claims them.
        const EntryList attached = it->second;
        for (ColliderEntry* entry : attached) Detach(*entry, true);
    }
    // Box2D destroys a body's joints along with it, so this must come before DestroyBody.
    DetachJoints(rb);
    if (rb.body_) {
        // Keep what code may read while the body is away: the velocity of the body's origin,
        // which is what a body made again starts with.
        const b2Vec2 origin = rb.body_->GetLinearVelocityFromWorldPoint(rb.body_->GetPosition());
        // Box2D's own linear velocity is that of the centre of mass. With the centre at (1, 0)
        // from the origin, moving at (0, 2) and spinning at 2 rad/s, the origin stands still and
        // (0, 0) is kept.
        rb.velocity_ = {origin.x, origin.y};
        rb.angularVelocity_ = rb.AngularVelocity().z;
        ++suppressEvents_;
        world_->DestroyBody(rb.body_);
        --suppressEvents_;
        rb.body_ = nullptr;
    }
    // Its slot in pending_ goes with the sweep before the next step.
    bodies_[rb.slot_].rb = nullptr;
    ++holes_;
    rb.pendingQueued_ = false;
    // massDirty_ holds bare pointers and SyncStructure follows them, so a removed body must not
    // stay in it.
    massDirty_.erase(&rb);
    rb.world_ = nullptr;
    structureDirty_ = true;
}

// Only registers the collider. Its fixture stays null until the next SyncStructure, so colliders
// and bodies may be added in either order.
void PhysicsWorld::Add(Collider& collider) {
    if (collider.world_) return;
    collider.world_ = this;
    auto entry = std::make_unique<ColliderEntry>();
    entry->collider = &collider;
    collider.slot_ = colliders_.size();
    colliders_.push_back(std::move(entry));
    structureDirty_ = true;
}

void PhysicsWorld::Remove(Collider& collider) {
    if (collider.world_ != this) return;
    ColliderEntry& entry = EntryOf(collider);
    // Detach marks the pairs as waiting for a new touch, then ForgetPairs drops them along with
    // their keys, which are bare collider pointers. A removed collider therefore raises no exit
    // event. Both need the entry, so it is released last.
    Detach(entry);
    ForgetPairs(entry);
    colliders_[collider.slot_].reset();
    ++holes_;
    collider.world_ = nullptr;
}

// ---------------------------------------------------------------------------------------
// Building bodies and fixtures

void PhysicsWorld::CreateBody(Rigidbody& rb) {
    const Transform& t = rb.GetTransform();
    b2BodyDef def;
    // Kinematic bodies are dynamic to Box2D (see physics.h): that is what lets them touch
    // static colliders and each other.
    def.type = b2_dynamicBody;
    def.position = ToB2(glm::vec2(t.Position()));
    def.angle = ZAngle(t.Rotation());
    def.linearVelocity = ToB2(rb.velocity_);
    def.angularVelocity = rb.angularVelocity_;
    def.linearDamping = rb.drag;
    def.angularDamping = rb.angularDrag;
    // Box2D sees a kinematic body as dynamic and would let it fall, so its gravity is scaled to
    // zero.
    def.gravityScale = rb.useGravity && !rb.isKinematic ? 1.0f : 0.0f;
    def.fixedRotation = rb.freezeRotation;
    // Sleep only when asked: a resting body must still see static colliders moved onto it.
    def.allowSleep = false;
    def.awake = !rb.sleepRequested_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb.body_ = world_->CreateBody(&def);
    // The pose is recorded as already synced, so the first Push does nothing unless the object or
    // one of its parents is written in between.
    bodies_[rb.slot_].pose = {
        rb.body_,
        &rb.GetObject(),
        {glm::vec2(t.Position()), def.angle, ChainVersion(rb.GetObject()), t.Rotation()}};
    // The mass waits for SyncStructure, when the fixtures are attached, and is then worked out
    // once however many there are.
    massDirty_.insert(&rb);
    // What code asked of the body while it was away waits for the next step.
    const bool pushed = rb.force_ != glm::vec2(0.0f) || rb.impulse_ != glm::vec2(0.0f) ||
                        rb.torque_ != 0 || rb.angularImpulse_ != 0;
    if (rb.sleepRequested_ || pushed) QueuePending(rb);
}

void PhysicsWorld::ResetMass(Rigidbody& rb) {
    b2Body* body = rb.body_;
    body->ResetMassData();
    b2MassData md;
    body->GetMassData(&md);
    const float target = std::max(rb.mass, 1e-4f);
    if (body->GetFixtureList() && md.mass > 0) {
        const float centered = md.I - md.mass * b2Dot(md.center, md.center);
        md.I = centered * (target / md.mass) + target * b2Dot(md.center, md.center);
    } else {
        md.center.SetZero();
        md.I = target * 0.1f;
    }
    md.mass = target;
    // An inertia set by hand is about the centre of mass, so it is moved to the origin as
    // SetMassData expects.
    if (rb.inertia > 0) md.I = rb.inertia + target * b2Dot(md.center, md.center);
    body->SetMassData(&md);
}

// A cheap stamp, compared before any matrix work. A change only says that something was written;
// NeedsRebuild then compares the real keys.
unsigned PhysicsWorld::ShapeVersion(const Collider& c, const Rigidbody* rb) {
    // On its body's object (or on its own static body) only its scale shapes it; below the
    // body, so do the writes of the objects between them and the body's scale.
    if (!rb || &rb->GetObject() == &c.GetObject()) return c.GetTransform().ScaleVersion();
    return ChainVersionBelow(c.GetObject(), &rb->GetObject()) * 31u +
           rb->GetTransform().ScaleVersion();
}

PhysicsWorld::ShapeKey PhysicsWorld::KeyOf(const Collider& c, const Rigidbody* rb,
                                           glm::vec2 bodyPos, float bodyAngle) const {
    // The shape in the body's frame: Box2D bodies have no scale, so it is baked in.
    const Transform& ct = c.GetTransform();
    if (!rb || &rb->GetObject() == &c.GetObject()) {
        // On the body's own object (the usual case): only the scale matters.
        const glm::vec2 scale = LossyScale(ct);
        return {c.center * scale, scale, 0.0f};
    }
    const glm::vec2 world = glm::vec2(ct.TransformPoint(glm::vec3(c.center, 0.0f)));
    // Turns the offset back by the body's angle. With the body at (2, 0) turned a quarter turn, a
    // collider centre at (2, 3) has d = (0, 3) and becomes (3, 0) in the body's frame.
    const float cs = std::cos(-bodyAngle), sn = std::sin(-bodyAngle);
    const glm::vec2 d = world - bodyPos;
    return {{d.x * cs - d.y * sn, d.x * sn + d.y * cs},
            LossyScale(ct),
            Wrap(ZAngle(ct.Rotation()) - bodyAngle)};
}

void PhysicsWorld::Attach(ColliderEntry& entry) {
    Collider& c = *entry.collider;
    Rigidbody* rb = c.AttachedRigidbody();
    // A rigidbody that is not in this world has no body here, so the collider is built as a static
    // one.
    if (rb && rb->world_ != this) rb = nullptr;
    const Transform& ct = c.GetTransform();
    b2Body* body = nullptr;
    glm::vec2 bodyPos;
    float bodyAngle;
    if (rb) {
        // Where the body will be once this step's transforms are pushed.
        body = rb->body_;
        bodyPos = glm::vec2(rb->GetTransform().Position());
        bodyAngle = ZAngle(rb->GetTransform().Rotation());
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        bodyPos = glm::vec2(ct.Position());
        bodyAngle = ZAngle(ct.Rotation());
        def.position = ToB2(bodyPos);
        def.angle = bodyAngle;
        body = entry.ownBody = world_->CreateBody(&def);
        entry.staticSlot = statics_.size();
        statics_.push_back({&entry,
                            {body,
                             &c.GetObject(),
                             {bodyPos, bodyAngle, ChainVersion(c.GetObject()), ct.Rotation()}}});
    }
    const ShapeKey key = KeyOf(c, rb, bodyPos, bodyAngle);
    const glm::vec2 scale = key.scale, local = key.local;
    const float angle = key.angle;
    b2FixtureDef fd;
    b2PolygonShape box;
    b2CircleShape circle;
    // Whatever is not a box is taken for a circle, so a third kind of collider needs its own
    // branch before the static_cast.
    if (auto* bc = dynamic_cast<BoxCollider*>(&c)) {
        // Negative sizes are made positive and flat ones get a minimum: size (1, 0) at scale 1
        // gives half extents (0.5, 0.005), since Box2D needs a polygon with some area.
        const glm::vec2 half = glm::max(glm::abs(bc->size * scale) * 0.5f, glm::vec2(0.005f));
        box.SetAsBox(half.x, half.y, ToB2(local), angle);
        fd.shape = &box;
    } else {
        auto* cc = static_cast<CircleCollider*>(&c);
        // A circle can't become an ellipse, so the larger scale wins: radius 0.5 at scale (2, 3)
        // becomes 1.5.
        circle.m_radius = std::max(cc->radius * std::max(scale.x, scale.y), 0.005f);
        circle.m_p = ToB2(local);
        fd.shape = &circle;
    }
    fd.isSensor = c.isTrigger;
    fd.friction = c.friction;
    fd.restitution = c.bounciness;
    // With zero density the fixtures would have no mass, and ResetMass could not take the centre
    // and inertia from their shapes.
    fd.density = std::max(c.density, 1e-4f);
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    // CreateFixture copies the shape, so the local box and circle may go out of scope. It also
    // recomputes the body's mass from densities, which is why the body is marked in massDirty_
    // below.
    entry.fixture = body->CreateFixture(&fd);
    entry.attached = rb;
    entry.key = key;
    entry.shapeVersion = ShapeVersion(c, rb);
    entry.belowBody = rb && &rb->GetObject() != &c.GetObject();
    if (entry.belowBody) ++belowBodyCount_;
    if (rb) {
        massDirty_.insert(rb);
        EntryList& list = attachedTo_[rb];
        entry.attachedSlot = list.size();
        list.push_back(&entry);
    }
}

// Walks the shorter of the two lists: for a floor with 500 pairs and a crate with 2, at most 2
// links are looked at. The link returned is always a's half, and callers rely on that to turn it
// into an index in a.pairs.
PhysicsWorld::PairLink* PhysicsWorld::FindPair(ColliderEntry& a, ColliderEntry& b) {
    const bool fromA = a.pairs.size() <= b.pairs.size();
    ColliderEntry& from = fromA ? a : b;
    ColliderEntry& to = fromA ? b : a;
    for (PairLink& link : from.pairs) {
        if (link.other == &to) return fromA ? &link : &to.pairs[link.mirror];
    }
    return nullptr;
}

// Removes one side of a pair in constant time, leaving the other side to the caller. Dropping
// index 1 of 4 moves half 3 to index 1 and sets its partner's mirror from 3 to 1.
void PhysicsWorld::DropHalf(ColliderEntry& entry, uint32_t index) {
    // The last half moves into the hole; its other side learns where it went.
    const auto last = static_cast<uint32_t>(entry.pairs.size() - 1);
    if (index != last) {
        entry.pairs[index] = entry.pairs[last];
        const PairLink& moved = entry.pairs[index];
        moved.other->pairs[moved.mirror].mirror = index;
    }
    entry.pairs.pop_back();
}

void PhysicsWorld::DropPair(ColliderEntry& entry, uint32_t index) {
    const PairLink link = entry.pairs[index];
    DropHalf(*link.other, link.mirror);
    DropHalf(entry, index);
}

// Returns true when the pair was only waiting for a rebuilt fixture to touch again, which tells
// Record to raise no event.
bool PhysicsWorld::BeginPair(Collider& a, Collider& b, bool trigger) {
    ColliderEntry& ea = EntryOf(a);
    ColliderEntry& eb = EntryOf(b);
    if (PairLink* link = FindPair(ea, eb)) {
        const bool again = link->pending;
        if (again) pendingRetouch_.erase(Ordered(&a, &b));
        PairLink& mirror = link->other->pairs[link->mirror];
        link->pending = mirror.pending = false;
        link->trigger = mirror.trigger = trigger;
        return again;
    }
    // Each half stores the index of the other. If ea has 2 links and eb has 5, ea's new half at 2
    // points to 5 and eb's at 5 points to 2; the - 1 is there because ea has already grown.
    ea.pairs.push_back({&eb, static_cast<uint32_t>(eb.pairs.size()), trigger, false});
    eb.pairs.push_back({&ea, static_cast<uint32_t>(ea.pairs.size() - 1), trigger, false});
    return false;
}

void PhysicsWorld::EndPair(Collider& a, Collider& b) {
    ColliderEntry& ea = EntryOf(a);
    // A pending pair is left alone: BeginPair or EndUntouchedPairs decides what becomes of it.
    if (PairLink* link = FindPair(ea, EntryOf(b)); link && !link->pending)
        DropPair(ea, static_cast<uint32_t>(link - ea.pairs.data()));
}

// Both halves are marked, so when both colliders of a pair are rebuilt in one step the second
// finds it pending and skips it. The trigger flag is saved because the old fixtures will be gone
// if an exit has to be reported.
void PhysicsWorld::MovePairsToPending(ColliderEntry& entry) {
    for (PairLink& link : entry.pairs) {
        if (link.pending) continue;
        link.pending = link.other->pairs[link.mirror].pending = true;
        pendingRetouch_.emplace(Ordered(entry.collider, link.other->collider), link.trigger);
    }
}

void PhysicsWorld::ForgetPairs(ColliderEntry& entry) {
    for (const PairLink& link : entry.pairs) {
        if (link.pending) pendingRetouch_.erase(Ordered(entry.collider, link.other->collider));
        // Two colliders share at most one link, so the half that DropHalf moves belongs to some
        // third collider, and entry.pairs is not changed while it is being walked.
        DropHalf(*link.other, link.mirror);
    }
    entry.pairs.clear();
}

// Pairs still waiting here did not touch again after their rebuild, so they really ended. There is
// no contact left to read a velocity from, hence the zero.
void PhysicsWorld::EndUntouchedPairs() {
    for (const auto& [pair, trigger] : pendingRetouch_) {
        listener_->events.push_back({pair.first, pair.second, false, trigger, {0.0f, 0.0f}});
        ColliderEntry& first = EntryOf(*pair.first);
        if (PairLink* link = FindPair(first, EntryOf(*pair.second)))
            DropPair(first, static_cast<uint32_t>(link - first.pairs.data()));
    }
    pendingRetouch_.clear();
}

// Takes the collider out of Box2D but keeps its entry. Pairs must become pending before anything
// is destroyed. Calling it on an entry that is already detached, or was never built, changes
// nothing, and SyncStructure depends on that.
void PhysicsWorld::Detach(ColliderEntry& entry, bool bodyGoes) {
    MovePairsToPending(entry);
    ++suppressEvents_;
    if (entry.ownBody) {
        world_->DestroyBody(entry.ownBody);
        statics_[entry.staticSlot].entry = nullptr;
        ++holes_;
    } else if (entry.fixture && !bodyGoes) {
        // Box2D finds a fixture by walking its body's list: left to the body when it goes.
        entry.fixture->GetBody()->DestroyFixture(entry.fixture);
        if (entry.attached) massDirty_.insert(entry.attached);
    }
    if (entry.attached) {
        // The last of the body's entries takes this one's place: O(1) per collider.
        auto it = attachedTo_.find(entry.attached);
        if (it != attachedTo_.end()) {
            EntryList& list = it->second;
            ColliderEntry* last = list.back();
            // Also right when this entry is itself the last: it is written over itself and then
            // popped.
            list[entry.attachedSlot] = last;
            last->attachedSlot = entry.attachedSlot;
            list.pop_back();
            if (list.empty()) attachedTo_.erase(it);
        }
    }
    --suppressEvents_;
    if (entry.belowBody) --belowBodyCount_;
    entry.ownBody = nullptr;
    entry.fixture = nullptr;
    entry.attached = nullptr;
    entry.belowBody = false;
}

void PhysicsWorld::SweepHoles() {
    if (holes_ == 0) return;
    std::erase_if(bodies_, [](const BodyRecord& r) { return !r.rb; });
    std::erase(colliders_, nullptr);
    std::erase_if(statics_, [](const StaticRecord& r) { return !r.entry; });
    // Queued slots are stale once bodies_ has been packed, so the queue is made again from the
    // flags. With slot 1 of 0 to 2 empty and body 2 queued, that body moves to slot 1 and the
    // queue becomes {1}.
    pending_.clear();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        bodies_[i].rb->slot_ = i;
        if (bodies_[i].rb->pendingQueued_) pending_.push_back(i);
    }
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->collider->slot_ = i;
    for (size_t i = 0; i < statics_.size(); ++i) statics_[i].entry->staticSlot = i;
    holes_ = 0;
}

void PhysicsWorld::SyncStructure() {
    SweepHoles();
    const bool recheckOwners = structureDirty_;
    structureDirty_ = false;
    // A collider on its body's own object (or on its own static body) changes shape only
    // with a scale write, and most steps have none anywhere. An unbuilt collider always comes
    // with a change of structure.
    const unsigned scaleWrites = TransformScaleWrites();
    const bool anyScaled = scaleWrites != seenScaleWrites_;
    seenScaleWrites_ = scaleWrites;
    if (recheckOwners || anyScaled || belowBodyCount_ > 0) {
        for (auto& e : colliders_) {
            if (e->fixture && !recheckOwners && !anyScaled && !e->belowBody) continue;
            if (NeedsRebuild(*e, recheckOwners)) {
                Detach(*e);
                Attach(*e);
            }
        }
    }
    // Runs after all fixtures are in place, because each CreateFixture or DestroyFixture makes
    // Box2D overwrite the mass set here.
    for (Rigidbody* rb : massDirty_) {
        if (rb->body_) ResetMass(*rb);
    }
    massDirty_.clear();
    SyncJoints();
}

bool PhysicsWorld::NeedsRebuild(ColliderEntry& entry, bool recheckOwner) {
    if (!entry.fixture) return true;
    Collider& c = *entry.collider;
    if (recheckOwner) {
        Rigidbody* rb = c.AttachedRigidbody();
        if ((rb && rb->world_ == this ? rb : nullptr) != entry.attached) return true;
    }
    const unsigned shape = ShapeVersion(c, entry.attached);
    if (shape == entry.shapeVersion) return false;
    // Scaled, or moved below its body: rebuild only if the shape really changed.
    entry.shapeVersion = shape;
    const Transform& bt = entry.attached ? entry.attached->GetTransform() : c.GetTransform();
    const ShapeKey key = KeyOf(c, entry.attached, glm::vec2(bt.Position()), ZAngle(bt.Rotation()));
    auto differs = [](glm::vec2 a, glm::vec2 b) {
        return glm::any(glm::greaterThan(glm::abs(a - b), glm::vec2(1e-4f)));
    };
    return differs(key.local, entry.key.local) || differs(key.scale, entry.key.scale) ||
           std::abs(Wrap(key.angle - entry.key.angle)) > 1e-4f;
}

// ---------------------------------------------------------------------------------------
// The step

bool PhysicsWorld::Push(PoseRecord& record, ParentPose& cache) {
    const SceneObject& object = *record.object;
    const Transform& t = object.GetTransform();
    const SceneObject* parent = object.Parent();
    if (parent && parent != cache.parent) {
        const Transform& pt = parent->GetTransform();
        const glm::mat4 m = pt.LocalToWorld();
        cache = {parent, ChainVersion(*parent), glm::mat3(m), glm::vec3(m[3]), pt.Rotation()};
    }
    // Only objects written since the last sync are read back through their hierarchy.
    SyncedPose& s = record.synced;
    // Must combine versions exactly as ChainVersion does, because CreateBody, Attach and
    // PullTransforms store that function's result in s.version.
    const unsigned version = (parent ? cache.version * kChainMix : 0u) + t.Version() + 1;
    if (version == s.version) return false;
    s.version = version;
    const glm::vec2 p(parent ? cache.linear * t.LocalPosition() + cache.position
                             : t.LocalPosition());
    const glm::quat q = parent ? cache.rotation * t.LocalRotation() : t.LocalRotation();
    const bool turned = q != s.rotation;
    const float a = turned ? ZAngle(q) : s.angle;
    // Compared with the last pose pushed or pulled, so writes too small to matter one by one still
    // get through once they add up.
    if (glm::any(glm::greaterThan(glm::abs(p - s.position), glm::vec2(kPoseEpsilon))) ||
        std::abs(Wrap(a - s.angle)) > kPoseEpsilon) {
        record.body->SetTransform(ToB2(p), a);
        s.position = p;
        s.angle = a;
        s.rotation = q;
        return true;
    }
    return false;
}

int PhysicsWorld::PrepareBodies(float step) {
    // The poses code gave the bodies, then what pushes them this step.
    ParentPose parent;
    const bool pins = !joints_.empty();
    for (BodyRecord& r : bodies_) {
        if (Push(r.pose, parent) && pins) MovePins(*r.rb);
    }
    // Continuous detection and the turn limit are plain fields code may set at any time.
    int substeps = 1;
    limited_.clear();
    for (BodyRecord& r : bodies_) {
        Rigidbody& rb = *r.rb;
        // The whole world is stepped in parts, so the most demanding continuous body sets the
        // count for all bodies.
        if (rb.collisionDetection == CollisionDetection::Continuous)
            substeps = std::max(substeps, SubstepsFor(rb, step));
        if (rb.maxAngularVelocity > 0) limited_.push_back(&rb);
    }
    // Comes after the poses, so forces and impulses act on bodies already in place. The slots are
    // valid because SweepHoles has renumbered them in this step.
    for (size_t slot : pending_) ApplyPending(*bodies_[slot].rb);
    pending_.clear();
    return substeps;
}

void PhysicsWorld::PushStaticColliders() {
    ParentPose parent;
    for (StaticRecord& r : statics_) {
        // Detach may have emptied records since the sweep, when SyncStructure rebuilt static
        // colliders.
        if (r.entry) Push(r.pose, parent);
    }
}

void PhysicsWorld::ApplyPending(Rigidbody& rb) {
    rb.pendingQueued_ = false;
    b2Body* b = rb.body_;
    // Sleep comes first because the calls below wake the body: one that was told to sleep and then
    // pushed ends up awake.
    if (rb.sleepRequested_) {
        b->SetAwake(false);
        rb.sleepRequested_ = false;
    }
    if (rb.force_ != glm::vec2(0.0f)) b->ApplyForceToCenter(ToB2(rb.force_), true);
    if (rb.impulse_ != glm::vec2(0.0f)) b->ApplyLinearImpulseToCenter(ToB2(rb.impulse_), true);
    if (rb.torque_ != 0) b->ApplyTorque(rb.torque_, true);
    if (rb.angularImpulse_ != 0) b->ApplyAngularImpulse(rb.angularImpulse_, true);
    rb.force_ = rb.impulse_ = glm::vec2(0.0f);
    rb.torque_ = rb.angularImpulse_ = 0;
}

void PhysicsWorld::PullTransforms() {
    // Only a body Box2D moved touches its object.
    for (BodyRecord& r : bodies_) {
        const b2Body* b = r.pose.body;
        SyncedPose& s = r.pose.synced;
        const glm::vec2 p{b->GetPosition().x, b->GetPosition().y};
        const float a = b->GetAngle();
        // The exact comparison is meant: s holds the very values last given to Box2D or read from
        // it.
        if (p == s.position && a == s.angle) continue;
        SceneObject& object = *r.pose.object;
        Transform& t = object.GetTransform();
        const glm::vec3 old = t.Position();
        t.SetPosition({p, old.z});
        if (a != s.angle) {
            // Applies only the difference about z, so any tilt about the other axes survives. An
            // object at 30 degrees whose body is at 50 is turned by 20.
            t.SetRotation(glm::angleAxis(a - ZAngle(t.Rotation()), glm::vec3(0, 0, 1)) *
                          t.Rotation());
            s.rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);  // worked out at the next push
        }
        s.position = p;
        s.angle = a;
        // Taken after the writes above, so the next Push doesn't mistake them for changes made by
        // code.
        s.version = ChainVersion(object);
    }
}

void PhysicsWorld::FixedStep(Engine&, float step) {
    SyncStructure();
    const int substeps = PrepareBodies(step);
    PushStaticColliders();
    for (int i = 0; i < substeps; ++i) {
        // A step of 0.02 in 4 parts runs 0.005 each time. Forces stay on through every part and
        // are cleared after the loop, so the total push doesn't depend on the count.
        world_->Step(step / static_cast<float>(substeps), 8, 3);
        // The first part is enough: Box2D looks for contacts of new fixtures at the start of Step,
        // so a rebuilt shape that still touches has reported it by now.
        if (i == 0) EndUntouchedPairs();
        for (Rigidbody* rb : limited_) LimitAngularVelocity(*rb);
    }
    world_->ClearForces();
    PullTransforms();
    // Last, because callbacks may remove bodies that the loops above reach through bare pointers.
    Dispatch();
}

void PhysicsWorld::Dispatch() {
    // Callbacks may add, remove or destroy anything: work on a copy, check every handle.
    std::vector<ContactEvent> events;
    events.swap(listener_->events);
    for (const ContactEvent& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? e.a : e.b).Get();
            Collider* other = (side == 0 ? e.b : e.a).Get();
            // Checked again for the second side, since callbacks of the first may have destroyed
            // or disabled either collider.
            if (!self || !other || !self->IsActiveAndEnabled() || !other->IsActiveAndEnabled())
                break;
            if (e.trigger) {
                ForEachTarget(*self, Callback::Trigger, [&](Component& c) {
                    if (!other->IsAlive()) return;
                    if (e.begin)
                        c.OnTriggerEnter(*other);
                    else
                        c.OnTriggerExit(*other);
                });
            } else {
                // Each side gets the other's velocity as seen from itself. If a moves at (3, 0)
                // and b rests, a is told (-3, 0) and b (3, 0).
                Collision collision{
                    other, other->AttachedRigidbody(),
                    glm::vec3(side == 0 ? -e.relativeVelocity : e.relativeVelocity, 0.0f)};
                ForEachTarget(*self, Callback::Collision, [&](Component& c) {
                    if (!other->IsAlive()) return;
                    if (e.begin)
                        c.OnCollisionEnter(collision);
                    else
                        c.OnCollisionExit(collision);
                });
            }
        }
    }
}

}  // namespace engine
