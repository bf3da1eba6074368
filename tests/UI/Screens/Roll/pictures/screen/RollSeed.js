.pragma library

// A roll as the pictures show it: Maya's, with Ben and Cleo in it, and two
// days of photos. Returns {id, ben, cleo, today: [ids], yesterday: [ids]}.
function lisbon(fixture, name) {
    const roll = fixture.myRoll(name)
    const ben = fixture.join("Ben Okafor", roll.code)
    const cleo = fixture.join("Cleo Park", roll.code)
    const me = fixture.myUid
    const midnight = new Date()
    midnight.setHours(0, 0, 0, 0)
    // Minutes back to 20:00 yesterday.
    const lastNight = (Date.now() - midnight.getTime()) / 60000 + 4 * 60
    const today = [
        fixture.addPhoto(roll.id, { minutesAgo: 3, hue: 200, reactions: 2 }),
        fixture.addPhoto(roll.id, { minutesAgo: 9, hue: 20, uploader: ben, uploaderName: "Ben Okafor",
                                    starredBy: [me, cleo] }),
        fixture.addPhoto(roll.id, { minutesAgo: 15, hue: 320, uploader: cleo, uploaderName: "Cleo Park",
                                    starredBy: [me], reactions: 5 }),
        fixture.addPhoto(roll.id, { minutesAgo: 40, hue: 140 }),
        fixture.addPhoto(roll.id, { minutesAgo: 55, hue: 260, uploader: ben, uploaderName: "Ben Okafor" })
    ]
    const yesterday = [
        fixture.addPhoto(roll.id, { minutesAgo: lastNight, hue: 30, uploader: cleo, uploaderName: "Cleo Park" }),
        fixture.addPhoto(roll.id, { minutesAgo: lastNight + 20, hue: 180, reactions: 1 }),
        fixture.addPhoto(roll.id, { minutesAgo: lastNight + 45, hue: 290, uploader: ben, uploaderName: "Ben Okafor",
                                    starredBy: [me] }),
        fixture.addPhoto(roll.id, { minutesAgo: lastNight + 70, hue: 90 })
    ]
    return { id: roll.id, ben: ben, cleo: cleo, today: today, yesterday: yesterday }
}
