-- What the backend fills in and keeps consistent on writes.

do $$
begin
  perform test.make_user('alice');
  perform test.make_user('bob');
end
$$;

-- Domain: the lower-case host of the address, "www." kept; nothing without scheme://host.
-- Whatever domain the writer sends is replaced.
do $$
declare
  c record;
  got text;
begin
  perform test.act_as('alice');
  for c in
    select * from (values
      ('https://WWW.Example.COM:8080/Path?q=1#top', 'www.example.com'),
      ('http://user:secret@Sub.Host.ru/page', 'sub.host.ru'),
      ('HTTPS://ПРИМЕР.РФ/путь', 'пример.рф'),
      ('  https://padded.org/x  ', 'padded.org'),
      ('https://[::1]:8080/', '[::1]'),
      ('example.com/no-scheme', null),
      ('mailto:someone@example.com', null),
      ('file:///etc/passwd', null),
      ('', null)) as v (url, domain)
  loop
    insert into public.bookmarks (user_id, url, domain)
    values (test.uid('alice'), c.url, 'sent-by-client')
    returning domain into got;
    perform test.eq(got, c.domain, 'domain of ' || quote_literal(c.url));
  end loop;

  update public.bookmarks set url = 'https://Moved.Example/'
   where user_id = test.uid('alice') and url = ''
  returning domain into got;
  perform test.eq(got, 'moved.example', 'domain follows an address change');
end
$$;

-- Inserts: NULLs that a bulk insert sends for missing keys become the defaults; the
-- creation time the importer sends is kept; NULL tags are dropped.
do $$
declare
  b public.bookmarks;
begin
  perform test.act_as('alice');
  insert into public.bookmarks (id, user_id, url, title, type, tags, is_favorite, sort_order,
                                created_at, updated_at, cover_image_url)
  values (test.uid('imported'), test.uid('alice'), 'https://a.example/', null, null,
          array['x', null, 'y'], null, null, null, null, null)
  returning * into b;
  perform test.eq(b.title, '', 'missing title');
  perform test.eq(b.type, 'link', 'missing type');
  perform test.eq(b.tags, array['x', 'y'], 'tags without NULLs');
  perform test.eq(b.is_favorite, false, 'missing favourite flag');
  perform test.eq(b.sort_order, 0, 'missing sort order');
  perform test.eq(b.created_at, now(), 'missing creation time');

  insert into public.bookmarks (id, user_id, url, created_at)
  values (test.uid('old card'), test.uid('alice'), 'https://old.example/', '2019-06-01T12:30:00')
  returning * into b;
  perform test.eq(b.created_at, '2019-06-01T12:30:00Z'::timestamptz, 'imported creation time');
  perform test.eq(b.updated_at, now(), 'update time of an imported card');

  perform test.fails($q$insert into public.bookmarks (user_id, url) values (null, 'https://x/')$q$,
                     null, 'a card without owner');
  perform test.fails($q$insert into public.bookmarks (user_id, url, type)
                        values (auth.uid(), 'https://x/', 'website')$q$,
                     '23514', 'an unknown card type');
end
$$;

-- Updates: content changes move updated_at, link checks and reordering do not; the
-- creation time and the owner cannot be rewritten.
do $$
begin
  perform test.act_as('alice');
  update public.bookmarks set title = 'Renamed', created_at = '2000-01-01Z'
   where id = test.uid('old card');
  perform test.eq((select updated_at from public.bookmarks where id = test.uid('old card')),
                  now(), 'updated_at after an edit');
  perform test.eq((select created_at from public.bookmarks where id = test.uid('old card')),
                  '2019-06-01T12:30:00Z'::timestamptz, 'creation time after an edit');
  perform test.fails(format('update public.bookmarks set user_id = %L where id = %L',
                            test.uid('bob'), test.uid('old card')),
                     '42501', 'giving a card away');
end
$$;

do $$
declare
  before timestamptz := (select updated_at from public.bookmarks where id = test.uid('old card'));
begin
  perform test.act_as('alice');
  perform test.ok(before < now(), 'this block runs in a later transaction');
  update public.bookmarks
     set http_status = 404, last_checked_at = '2025-01-02T03:04:05', sort_order = 7
   where id = test.uid('old card');
  perform test.eq((select updated_at from public.bookmarks where id = test.uid('old card')),
                  before, 'updated_at after a link check and a reorder');
  update public.bookmarks set is_favorite = true where id = test.uid('old card');
  perform test.eq((select updated_at from public.bookmarks where id = test.uid('old card')),
                  now(), 'updated_at after a favourite change');
end
$$;

-- Clock columns are wall-clock times without an offset and read back exactly as written,
-- whatever the session's time zone.
do $$
declare
  got json;
begin
  perform test.act_as('alice');
  update public.bookmarks
     set remind_at = '2025-03-05T09:07:00.123',
         cached_at = '2025-03-05T09:07:00.000250',
         last_checked_at = '2025-12-31T23:59:59'
   where id = test.uid('old card');
  perform set_config('timezone', 'Asia/Vladivostok', true);
  select json_build_object('r', remind_at, 'c', cached_at, 'l', last_checked_at) into got
    from public.bookmarks where id = test.uid('old card');
  perform test.eq(got::text,
    '{"r" : "2025-03-05T09:07:00.123", "c" : "2025-03-05T09:07:00.00025", "l" : "2025-12-31T23:59:59"}',
    'clock columns read back');
  perform test.eq(
    (select count(*) from public.bookmarks
      where id = test.uid('old card') and remind_at >= '2025-03-05T09:07:00.123'),
    1::bigint, 'a reminder compares with a wall-clock bound');
  perform test.ok((select to_json(created_at)::text from public.bookmarks
                    where id = test.uid('old card')) like '%+10:00"',
                  'creation time is an instant rendered with an offset');
end
$$;

-- Notes: the client's update re-sends id, card, owner and times; the times are the
-- backend's, the rest cannot move.
do $$
declare
  n public.notes;
begin
  perform test.act_as('alice');
  insert into public.notes (id, bookmark_id, user_id, content)
  values (test.uid('note'), test.uid('old card'), test.uid('alice'), 'first')
  returning * into n;
  update public.notes
     set id = n.id, bookmark_id = n.bookmark_id, user_id = n.user_id, content = 'second',
         created_at = '2001-01-01Z', updated_at = '2001-01-01T10:00:00'
   where id = n.id
  returning * into n;
  perform test.eq(n.content, 'second', 'note text');
  perform test.eq(n.created_at, now(), 'note creation time kept');
  perform test.eq(n.updated_at, now(), 'note update time set by the backend');
  perform test.fails(format('update public.notes set bookmark_id = %L where id = %L',
                            test.uid('imported'), n.id),
                     '42501', 'moving a note to another card');
end
$$;

-- Collections: publishing state is the procedures' alone; a stale is_public from the
-- client changes nothing.
do $$
declare
  c public.collections;
  slug text;
begin
  perform test.act_as('alice');
  insert into public.collections (id, user_id, name, is_public, public_slug)
  values (test.uid('pub'), test.uid('alice'), 'Pub', true, 'chosen-by-client')
  returning * into c;
  perform test.eq(c.is_public, false, 'is_public on insert');
  perform test.eq(c.public_slug, null::text, 'slug on insert');
  perform test.eq(c.icon || ' ' || c.color || ' ' || c.view_mode, 'folder #6366f1 list',
                  'collection defaults');

  update public.collections set is_public = true, public_slug = 'mine' where id = c.id
  returning * into c;
  perform test.eq(c.is_public, false, 'is_public after a direct update');

  slug := public.make_collection_public(c.id);
  update public.collections set is_public = false, name = 'Pub 2' where id = c.id
  returning * into c;
  perform test.eq(c.is_public, true, 'stale is_public does not unpublish');
  perform test.eq(c.public_slug, slug, 'slug survives a direct update');
  perform test.fails(format('update public.collections set name = %L where id = %L', ' ', c.id),
                     '23514', 'a blank collection name');
end
$$;

-- JSON shapes the reader depends on.
do $$
begin
  perform test.act_as('alice');
  perform test.fails(format($q$insert into public.highlights (bookmark_id, user_id, text, position_data)
                               values (%L, auth.uid(), 'x', '"page 3"')$q$, test.uid('old card')),
                     '23514', 'position data that is not an object');
  perform test.fails($q$insert into public.auto_tag_rules (user_id, name, conditions)
                        values (auth.uid(), 'r', '{"field": "url"}')$q$,
                     '23514', 'conditions that are not a list');
end
$$;

-- Deleting an attachment takes the highlights that point at it, and only those.
do $$
begin
  perform test.act_as('alice');
  insert into public.bookmark_attachments (id, bookmark_id, user_id, path, name)
  values (test.uid('pdf'), test.uid('old card'), test.uid('alice'),
          test.uid('alice') || '/' || gen_random_uuid() || '.pdf', 'Book.PDF');
  insert into public.highlights (bookmark_id, user_id, text, position_data)
  values (test.uid('old card'), test.uid('alice'), 'on the pdf',
          json_build_object('type', 'pdf', 'page', 3, 'attachment_id', test.uid('pdf'))),
         (test.uid('old card'), test.uid('alice'), 'elsewhere',
          json_build_object('type', 'epub', 'chapter', 2));
  delete from public.bookmark_attachments where id = test.uid('pdf');
  perform test.eq((select string_agg(text, ',') from public.highlights
                    where bookmark_id = test.uid('old card')),
                  'elsewhere', 'highlights left after the attachment went');
end
$$;
