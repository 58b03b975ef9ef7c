-- Publishing and membership procedures.

do $$
begin
  perform test.make_user('owner');
  perform test.make_user('editor');
  perform test.make_user('viewer');
  perform test.make_user('stranger');
  perform test.make_user('newcomer');

  perform test.act_admin();
  insert into public.collections (id, user_id, parent_id, name, icon, color) values
    (test.uid('root'), test.uid('owner'), null, 'Root', 'folder', '#6366f1'),
    (test.uid('S'), test.uid('owner'), test.uid('root'), 'Shared', 'star', '#10b981');
  insert into public.collection_collaborators (collection_id, user_id, role, created_at) values
    (test.uid('S'), test.uid('editor'), 'editor', '2025-01-01Z'),
    (test.uid('S'), test.uid('viewer'), 'viewer', '2025-01-02Z');
  insert into public.bookmarks (id, user_id, collection_id, url, title, type, sort_order,
                                created_at, deleted_at) values
    (test.uid('link'), test.uid('owner'), test.uid('S'), 'https://Link.example/a', 'Link', 'link', 0,
     '2025-01-01Z', null),
    (test.uid('newer'), test.uid('editor'), test.uid('S'), 'https://newer.example/', 'Newer', 'article',
     0, '2025-02-01Z', null),
    (test.uid('first'), test.uid('owner'), test.uid('S'), 'https://first.example/', 'First', 'video',
     -1, '2024-01-01Z', null),
    (test.uid('note'), test.uid('owner'), test.uid('S'), '', 'Private thoughts', 'note', 0,
     '2025-01-01Z', null),
    (test.uid('trashed'), test.uid('owner'), test.uid('S'), 'https://t.example/', 'Trashed', 'link',
     0, '2025-01-01Z', now());
end
$$;

-- Publishing is the owner's.
do $$
declare
  who text;
begin
  foreach who in array array['editor', 'viewer', 'stranger'] loop
    perform test.act_as(who);
    perform test.fails(format('select public.make_collection_public(%L)', test.uid('S')),
                       '42501', who || ' publishes');
    perform test.fails(format('select public.make_collection_private(%L)', test.uid('S')),
                       '42501', who || ' unpublishes');
  end loop;
  perform test.act_as('owner');
  perform test.fails(format('select public.make_collection_public(%L)', gen_random_uuid()),
                     '42501', 'publishing a collection that does not exist');
  perform test.act_anon();
  perform test.fails(format('select public.make_collection_public(%L)', test.uid('S')),
                     '42501', 'anon publishes');
end
$$;

do $$
declare
  slug text;
  page json;
begin
  perform test.act_as('owner');
  slug := public.make_collection_public(test.uid('S'));
  perform test.ok(slug ~ '^[A-Za-z0-9_-]{16}$', 'slug is URL-safe: ' || slug);
  perform test.eq(public.make_collection_public(test.uid('S')), slug, 'publishing twice keeps the slug');
  perform set_config('test.slug', slug, false);

  -- Anyone, signed in or not, reads a published collection.
  perform test.act_anon();
  page := public.get_public_collection(slug);
  perform test.eq(page -> 'collection' ->> 'name', 'Shared', 'published collection name');
  perform test.eq(page -> 'collection' ->> 'user_id', '', 'owner id is not given away');
  perform test.eq(page -> 'collection' ->> 'parent_id', null, 'parent is not given away');
  perform test.eq(page -> 'collection' ->> 'is_public', 'true', 'published flag');
  perform test.eq(
    (select string_agg(k, ',' order by k) from json_object_keys(page -> 'collection') as k),
    'color,created_at,description,icon,id,is_public,name,parent_id,public_slug,sort_order,'
      || 'updated_at,user_id,view_mode',
    'collection keys');
  perform test.eq(
    (select string_agg(e ->> 'title', ',') from json_array_elements(page -> 'bookmarks') as e),
    'First,Newer,Link', 'published cards: live, no notes, in order');
  perform test.eq(
    (select string_agg(k, ',' order by k)
       from json_object_keys(page -> 'bookmarks' -> 0) as k),
    'cover_image_url,created_at,description,domain,favicon_url,id,sort_order,tags,title,type,url',
    'published card keys');
  perform test.eq(page -> 'bookmarks' -> 2 ->> 'domain', 'link.example', 'published card domain');
  perform test.eq(public.get_public_collection('no-such-slug')::text, null, 'unknown slug');
  perform test.eq(public.get_public_collection(null)::text, null, 'no slug');

  perform test.act_as('stranger');
  perform test.eq(public.get_public_collection(slug) -> 'collection' ->> 'name', 'Shared',
                  'a signed-in stranger reads a published collection');
end
$$;

-- Unpublishing kills the link; a stale write cannot revive it; publishing again makes a
-- new one.
do $$
declare
  old_slug constant text := current_setting('test.slug');
  new_slug text;
begin
  perform test.act_as('owner');
  perform public.make_collection_private(test.uid('S'));
  perform test.eq((select public_slug from public.collections where id = test.uid('S')), null::text,
                  'slug after unpublishing');
  update public.collections set is_public = true where id = test.uid('S');
  perform test.act_anon();
  perform test.eq(public.get_public_collection(old_slug)::text, null, 'old link after unpublishing');

  perform test.act_as('owner');
  new_slug := public.make_collection_public(test.uid('S'));
  perform test.ok(new_slug <> old_slug, 'publishing again gives a new slug');
  perform public.make_collection_private(test.uid('S'));
end
$$;

-- Listing members: the owner only, without the owner, with e-mails.
do $$
declare
  who text;
begin
  perform test.act_as('owner');
  perform test.eq(
    (select string_agg(c.email || ':' || c.role, ',' order by c.created_at)
       from public.list_collaborators(test.uid('S')) as c),
    test.email('editor') || ':editor,' || test.email('viewer') || ':viewer', 'members');
  foreach who in array array['editor', 'viewer', 'stranger'] loop
    perform test.act_as(who);
    perform test.fails(format('select * from public.list_collaborators(%L)', test.uid('S')),
                       '42501', who || ' lists members');
  end loop;
  perform test.act_anon();
  perform test.fails(format('select * from public.list_collaborators(%L)', test.uid('S')),
                     '42501', 'anon lists members');
end
$$;

-- Inviting a registered user directly.
do $$
declare
  added record;
begin
  perform test.act_as('owner');
  select * into added
    from public.invite_collaborator(test.uid('S'), '  ' || upper(test.email('newcomer')) || ' ', 'editor');
  perform test.eq(added.user_id, test.uid('newcomer'), 'invited user');
  perform test.eq(added.email, test.email('newcomer'), 'invited e-mail');
  perform test.eq(added.role, 'editor', 'invited role');

  select * into added from public.invite_collaborator(test.uid('S'), test.email('newcomer'), 'viewer');
  perform test.eq(added.role, 'viewer', 'inviting again changes the role');
  perform test.eq(test.rows(format('select 1 from public.list_collaborators(%L)', test.uid('S'))),
                  3::bigint, 'members after two invites of one user');

  perform test.fails(format($q$select * from public.invite_collaborator(%L, %L, 'viewer')$q$,
                            test.uid('S'), 'nobody@example.test'),
                     'P0001', 'inviting an unknown address');
  perform test.fails(format($q$select * from public.invite_collaborator(%L, %L, 'viewer')$q$,
                            test.uid('S'), test.email('owner')),
                     '22023', 'inviting oneself');
  perform test.fails(format($q$select * from public.invite_collaborator(%L, %L, 'admin')$q$,
                            test.uid('S'), test.email('stranger')),
                     '22023', 'inviting with an unknown role');

  perform test.act_as('editor');
  perform test.fails(format($q$select * from public.invite_collaborator(%L, %L, 'editor')$q$,
                            test.uid('S'), test.email('stranger')),
                     '42501', 'an editor invites');
  perform test.fails(format('select public.remove_collaborator(%L, %L)', test.uid('S'), test.uid('viewer')),
                     '42501', 'an editor removes a member');
end
$$;

-- The membership table itself is read-only: members see their row, owners all rows of
-- their collections.
do $$
begin
  perform test.act_as('owner');
  perform test.eq(test.rows('select 1 from public.collection_collaborators'), 3::bigint,
                  'rows the owner sees');
  perform test.fails(format($q$insert into public.collection_collaborators (collection_id, user_id, role)
                               values (%L, %L, 'editor')$q$, test.uid('S'), test.uid('stranger')),
                     '42501', 'adding a member directly');
  perform test.act_as('viewer');
  perform test.eq(test.rows('select 1 from public.collection_collaborators'), 1::bigint,
                  'rows a member sees');
  perform test.act_as('stranger');
  perform test.eq(test.rows('select 1 from public.collection_collaborators'), 0::bigint,
                  'rows a stranger sees');
end
$$;

-- What members see of their memberships, and leaving.
do $$
declare
  m record;
begin
  perform test.act_as('editor');
  select * into m from public.get_shared_with_me();
  perform test.eq(m.collection_id, test.uid('S'), 'shared collection');
  perform test.eq(m.name || ' ' || m.icon || ' ' || m.color || ' ' || m.role,
                  'Shared star #10b981 editor', 'shared collection details');
  perform test.eq(m.owner_email, test.email('owner'), 'owner e-mail');
  perform test.eq(m.joined_at, '2025-01-01Z'::timestamptz, 'joined at');

  perform test.act_as('owner');
  perform test.eq(test.rows('select 1 from public.get_shared_with_me()'), 0::bigint,
                  'an owner''s own collections are not shared with them');
  perform public.remove_collaborator(test.uid('S'), test.uid('newcomer'));

  perform test.act_as('viewer');
  perform public.leave_collaboration(test.uid('S'));
  perform public.leave_collaboration(test.uid('root'));
  perform test.eq(test.rows('select 1 from public.get_shared_with_me()'), 0::bigint,
                  'memberships after leaving');
  perform test.eq(test.rows(format('select 1 from public.bookmarks where collection_id = %L',
                                   test.uid('S'))),
                  0::bigint, 'cards visible after leaving');

  perform test.act_as('owner');
  perform test.eq(
    (select string_agg(c.email, ',') from public.list_collaborators(test.uid('S')) as c),
    test.email('editor'), 'members after a removal and a leave');

  perform test.act_anon();
  perform test.fails('select * from public.get_shared_with_me()', '42501', 'anon lists memberships');
  perform test.fails(format('select public.leave_collaboration(%L)', test.uid('S')),
                     '42501', 'anon leaves');
end
$$;
