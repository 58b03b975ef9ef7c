-- Trash and bulk procedures: what they do, and whose cards they leave alone.

do $$
begin
  perform test.make_user('owner');
  perform test.make_user('editor');
  perform test.make_user('viewer');
  perform test.make_user('stranger');

  perform test.act_admin();
  insert into public.collections (id, user_id, name) values
    (test.uid('S'), test.uid('owner'), 'Shared'),
    (test.uid('P'), test.uid('owner'), 'Private'),
    (test.uid('E'), test.uid('editor'), 'Editor''s own'),
    (test.uid('X'), test.uid('stranger'), 'Stranger''s');
  insert into public.collection_collaborators (collection_id, user_id, role) values
    (test.uid('S'), test.uid('editor'), 'editor'),
    (test.uid('S'), test.uid('viewer'), 'viewer');
  insert into public.bookmarks (id, user_id, collection_id, url, tags) values
    (test.uid('o1'), test.uid('owner'), test.uid('S'), 'https://1.example/', '{a}'),
    (test.uid('o2'), test.uid('owner'), test.uid('S'), 'https://2.example/', '{}'),
    (test.uid('o3'), test.uid('owner'), null, 'https://3.example/', '{}'),
    (test.uid('e1'), test.uid('editor'), test.uid('S'), 'https://e1.example/', '{}'),
    (test.uid('v1'), test.uid('viewer'), null, 'https://v1.example/', '{}');
end
$$;

-- Who may call at all.
do $$
begin
  perform test.act_anon();
  perform test.fails(format('select public.soft_delete_bookmarks(array[%L]::uuid[])', test.uid('o1')),
                     '42501', 'anon trashes cards');
  perform test.fails('select public.empty_trash()', '42501', 'anon empties a trash');

  -- The signed-in role without a user in its claims is not a user.
  perform set_config('role', 'authenticated', true);
  perform set_config('request.jwt.claims', '{"role":"authenticated"}', true);
  perform test.fails(format('select public.bulk_set_favorite(array[%L]::uuid[], true)', test.uid('o1')),
                     '42501', 'a call without a user id');
end
$$;

-- Trash and restore: owners and editors yes, viewers and strangers leave no mark.
do $$
declare
  who text;
begin
  foreach who in array array['viewer', 'stranger'] loop
    perform test.act_as(who);
    perform public.soft_delete_bookmarks(array[test.uid('o1'), test.uid('o2')]);
  end loop;
  perform test.act_admin();
  perform test.eq((select count(*) from public.bookmarks
                    where id in (test.uid('o1'), test.uid('o2')) and deleted_at is not null),
                  0::bigint, 'cards trashed by a viewer or a stranger');

  perform test.act_as('editor');
  perform public.soft_delete_bookmarks(array[test.uid('o1'), test.uid('e1')]);
  perform test.act_admin();
  perform test.eq((select count(*) from public.bookmarks
                    where id in (test.uid('o1'), test.uid('e1')) and deleted_at = now()),
                  2::bigint, 'an editor trashes shared cards');

  perform test.act_as('viewer');
  perform public.restore_bookmarks(array[test.uid('o1')]);
  perform test.act_as('editor');
  -- Undo right after a trash: the editor no longer lists the card but may restore it.
  perform public.restore_bookmarks(array[test.uid('o1')]);
  perform test.act_admin();
  perform test.eq((select deleted_at from public.bookmarks where id = test.uid('o1')), null::timestamptz,
                  'an editor restores a card they trashed');
end
$$;

-- Deleting for good: own cards only, and only from the trash.
do $$
begin
  perform test.act_as('owner');
  perform public.soft_delete_bookmarks(array[test.uid('o2')]);
  perform public.permanent_delete_bookmarks(array[test.uid('o3'), test.uid('e1')]);
  perform test.act_as('editor');
  perform public.permanent_delete_bookmarks(array[test.uid('o2')]);
  perform public.empty_trash();
  perform test.act_admin();
  perform test.eq((select string_agg(url, ',' order by url) from public.bookmarks
                    where id in (test.uid('o2'), test.uid('o3'), test.uid('e1'))),
                  'https://2.example/,https://3.example/',
                  'cards left after others'' deletes and a live-card delete');

  perform test.act_as('owner');
  perform public.empty_trash();
  perform test.act_admin();
  perform test.eq((select count(*) from public.bookmarks where id = test.uid('o2')), 0::bigint,
                  'the owner empties their trash');
  insert into public.bookmarks (id, user_id, collection_id, url)
  values (test.uid('o2'), test.uid('owner'), test.uid('S'), 'https://2.example/'),
         (test.uid('e1'), test.uid('editor'), test.uid('S'), 'https://e1.example/');
end
$$;

-- Moving: into collections both the caller and the card's owner may edit.
do $$
begin
  perform test.act_as('owner');
  perform public.bulk_move_bookmarks(array[test.uid('o3')], test.uid('P'));
  perform test.eq((select collection_id from public.bookmarks where id = test.uid('o3')),
                  test.uid('P'), 'the owner moves a card');
  perform public.bulk_move_bookmarks(array[test.uid('o3')], null);
  perform test.eq((select collection_id from public.bookmarks where id = test.uid('o3')),
                  null::uuid, 'the owner unsorts a card');

  perform test.act_as('editor');
  -- The owner's card stays (its owner cannot edit E); the editor's own card moves.
  perform public.bulk_move_bookmarks(array[test.uid('o1'), test.uid('e1')], test.uid('E'));
  perform public.bulk_move_bookmarks(array[test.uid('o2')], null);
  perform test.fails(format('select public.bulk_move_bookmarks(array[%L]::uuid[], %L)',
                            test.uid('e1'), test.uid('P')),
                     '42501', 'an editor moves into a collection they cannot edit');

  perform test.act_as('viewer');
  perform test.fails(format('select public.bulk_move_bookmarks(array[%L]::uuid[], %L)',
                            test.uid('v1'), test.uid('S')),
                     '42501', 'a viewer moves a card into the shared collection');
  perform test.act_as('stranger');
  perform public.bulk_move_bookmarks(array[test.uid('o1')], test.uid('X'));

  perform test.act_admin();
  perform test.eq(
    (select string_agg(coalesce(c.name, '-'), ',' order by b.url)
       from public.bookmarks b left join public.collections c on c.id = b.collection_id
      where b.id in (test.uid('o1'), test.uid('o2'), test.uid('e1'))),
    'Shared,Shared,Editor''s own', 'collections after moves');
end
$$;

-- Tags: existing ones stay, new ones follow in order, nothing doubles; read-only cards
-- are left alone.
do $$
begin
  perform test.act_as('editor');
  perform public.bulk_add_tags(array[test.uid('o1'), test.uid('o2')],
                               array['b', 'a', 'b', '', null, 'c']);
  perform public.append_tags_to_bookmarks(array[test.uid('o1')], array['c', 'd']);
  perform test.act_as('viewer');
  perform public.bulk_add_tags(array[test.uid('o1')], array['viewer-was-here']);
  perform public.append_tags_to_bookmarks(array[test.uid('o2')], array['viewer-was-here']);

  perform test.act_admin();
  perform test.eq((select tags from public.bookmarks where id = test.uid('o1')),
                  array['a', 'b', 'c', 'd'], 'tags of a card that had some');
  perform test.eq((select tags from public.bookmarks where id = test.uid('o2')),
                  array['b', 'a', 'c'], 'tags of a card that had none');
end
$$;

-- Favourites and order.
do $$
begin
  perform test.act_as('viewer');
  perform public.bulk_set_favorite(array[test.uid('o1')], true);
  perform test.fails(format('select public.bulk_set_favorite(array[%L]::uuid[], null)', test.uid('v1')),
                     '22023', 'favourite neither true nor false');
  perform test.act_as('editor');
  perform public.bulk_set_favorite(array[test.uid('o2')], true);
  perform test.act_admin();
  perform test.eq((select string_agg(is_favorite::text, ',' order by url) from public.bookmarks
                    where id in (test.uid('o1'), test.uid('o2'))),
                  'false,true', 'favourites set by a viewer and an editor');

  -- The whole visible list comes back in display order, read-only cards included.
  perform test.act_as('viewer');
  perform public.reorder_bookmarks(array[test.uid('o2'), test.uid('o1'), test.uid('v1')]);
  perform test.act_as('editor');
  perform public.reorder_bookmarks(array[test.uid('e1'), test.uid('o2'), test.uid('e1'), test.uid('o1')]);
  perform test.act_admin();
  perform test.eq((select string_agg(sort_order::text, ',' order by url) from public.bookmarks
                    where id in (test.uid('o1'), test.uid('o2'), test.uid('e1'), test.uid('v1'))),
                  '3,1,0,2', 'sort orders after reordering');
end
$$;
