// The Fields node's guides in the emitter display: a disc per origin for Sphere fields, the
// translucent faces of Box and Object fields and the deformed axes of the other types.

#include <cstddef>
#include <vector>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_render/types/rotation.h"
#include "simulation/manipulators/field_deformer.h"
#include "simulation/stepping/display_particles.h"

namespace particles {

namespace {

// A guide particle: the display start values with age 0.5 of a life of 1 s.
particle_info guide_particle() {
    particle_info p = display_particle();
    p.age = 0.5;
    p.transfer_mode = 1;
    return p;
}

// One flat guide per face of three or four corners, the corners given by `corner` (false when a
// corner cannot be had, which skips the face). Every face counts for the alpha sequence.
template <class Corner>
void add_face_guides(const simple_scene& faces, const render::vec3& origin, std::vector<particle_info>& out,
                     Corner corner) {
    // Position of the face in the mesh. It is the argument of display_face_opacity, so it must
    // count every face, including those that get no guide.
    std::int32_t index = 0;
    for (const simple_scene::face& face : faces.faces) {
        const std::size_t corners = face.vertices.size();
        if (corners == 3 || corners == 4) {
            particle_info q = guide_particle();
            // All guides of a field share its origin as their position; the corners filled below
            // carry the actual geometry, in the same space as the origin.
            q.position = origin;
            q.size = 1.0f;
            q.shape_kind = 3;
            q.colour = {display_face_opacity(index), 0.5f, 0.5f, 1.0f};
            bool valid = true;
            // Four corners are filled even for a triangle: at c = 3 the index is min(3, 2) = 2, so
            // the fourth corner repeats the third. The first corner that fails ends the loop, and
            // the whole face is then dropped rather than drawn with a missing point.
            for (std::size_t c = 0; c < 4 && valid; ++c)
                valid = corner(face.vertices[std::min(c, corners - 1)], q.corners[c]);
            q.triangle = corners == 3 ? 1 : 0;
            if (valid)
                out.push_back(q);
        }
        // Advances for skipped faces too. With a quad, a five-corner face and a triangle, the
        // triangle still gets display_face_opacity(2), although only one guide was stored before
        // it.
        ++index;
    }
}

} // namespace

// Second of two switches for the guides: manipulator_lists::apply_emitter_display checks the
// render data's draw_helpers for the whole list, and this checks the flag of the single record. A
// field without a record draws nothing.
void deformer_manipulator::apply_emitter_display(std::vector<particle_info>& display,
                                                 const render::matrix& camera, double size_factor) {
    if (record == nullptr || !record->showHelpers)
        return;
    switch (field_type) {
    case kFieldSphere:
        display_sphere_field(display, camera, size_factor);
        break;
    case kFieldBox:
        display_box_field(display, camera, size_factor);
        break;
    case kFieldObject:
        display_object_field(display, camera, size_factor);
        break;
    case kFieldGrad:
    case kFieldRadialGrad:
    case kFieldBend:
    case kFieldStretch:
    case kFieldTwist:
        display_axis_field(display, camera, size_factor);
        break;
    default:
        break; // Black Hole, Spiral: no guide
    }
}

void deformer_manipulator::display_sphere_field(std::vector<particle_info>& display,
                                                const render::matrix& camera, double size_factor) const {
    std::vector<particle_info> guides;
    const auto add = [&](const render::vec3& at) {
        particle_info disc = guide_particle();
        disc.position = at;
        disc.size = size;
        guides.push_back(disc);
    };
    // The single origin is used only when no origins were collected; otherwise each listed origin
    // gets its own disc and the member origin gets none.
    if (origins.empty())
        add(origin);
    for (const render::vec3& at : origins)
        add(at);
    transform_display_particles(kDisplayDisc, guides, display, camera, size_factor);
}

void deformer_manipulator::display_box_field(std::vector<particle_info>& display,
                                             const render::matrix& camera, double size_factor) const {
    render::matrix scale = render::matrix::identity();
    scale.m[0][0] = size;
    scale.m[1][1] = size_y;
    scale.m[2][2] = size_z;
    // Applied right to left: the box is scaled along its own axes, then rotated, then moved to the
    // origin. Scaling after the rotation would shear a turned box whose sizes differ.
    const render::matrix m = translation(origin) * rotation_ * scale;
    const simple_scene box = MakeSimpleSceneBox(1.0f, 1.0f, 1.0f);
    std::vector<particle_info> guides;
    add_face_guides(box, origin, guides, [&](std::int32_t index, render::vec3& at) {
        // Face vertex indices count from 1, so with 8 vertices index 8 reads element 7. The lower
        // bound is tested first because a negative index cast to size_t would become a huge
        // number.
        if (index < 1 || static_cast<std::size_t>(index) > box.vertices.size())
            return false;
        at = render::transform_point(m, box.vertices[static_cast<std::size_t>(index - 1)]);
        return true;
    });
    transform_display_particles(kDisplayQuad, guides, display, camera, size_factor);
}

void deformer_manipulator::display_object_field(std::vector<particle_info>& display,
                                                const render::matrix& camera, double size_factor) const {
    std::vector<particle_info> guides;
    add_face_guides(scene, origin, guides, [&](std::int32_t index, render::vec3& at) {
        if (index < 1 || static_cast<std::size_t>(index) > scene.vertices.size())
            return false;
        // No matrix here, unlike the box: the scene's vertices are already in world space, so
        // applying the origin or rotation again would move them twice.
        at = scene.vertices[static_cast<std::size_t>(index - 1)];
        return true;
    });
    transform_display_particles(kDisplayQuad, guides, display, camera, size_factor);
}

// Shows the field by its effect: axis markers are placed at the origin with the field's
// orientation, and the field's own deform method then moves them as if they were particles. Those
// methods change the marker in place and are not const, so neither is this one.
void deformer_manipulator::display_axis_field(std::vector<particle_info>& display,
                                              const render::matrix& camera, double size_factor) {
    std::vector<particle_info> markers;
    add_axis_marker_particles(markers, translation(origin) * rotation_, 50, 20.0f);
    for (particle_info& marker : markers) {
        // Set before deforming because "Affect Over Life" depends on relative age. For a life of 1
        // s this gives 0.5, which is sample 500 of a curve that is not constant.
        marker.age = 0.5;
        switch (field_type) {
        case kFieldGrad:
            deform_gradient(marker);
            break;
        case kFieldRadialGrad:
            deform_radial_gradient(marker);
            break;
        case kFieldBend:
            deform_bend(marker);
            break;
        case kFieldStretch:
            deform_stretch(marker);
            break;
        case kFieldTwist:
            deform_twist(marker); // the Infinite form, whatever the affect area
            break;
        default:
            break;
        }
    }
    transform_display_particles(kDisplayPositionOnly, markers, display, camera, size_factor);
}

} // namespace particles
